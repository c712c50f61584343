#include "backends/linux/linux_hid.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <umockdev.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "backends/linux/poll_event_loop.h"
#include "emulator/dongle_emulator.h"
#include "protocol/proto.h"
#include "support/hex.h"
#include "support/post_on.h"

namespace quillby {

void PrintTo(const HidDeviceRecord& record, std::ostream* out) {
  *out << "{id " << record.id << ", vendor ";
  const auto print = [out](const std::optional<std::int64_t>& value) {
    if (value) {
      *out << "0x" << std::hex << *value << std::dec;
    } else {
      *out << "none";
    }
  };
  print(record.vendor);
  *out << ", product ";
  print(record.product);
  *out << ", usage page ";
  print(record.usagePage);
  *out << ", " << record.path << "}";
}

void PrintTo(const HidResult& result, std::ostream* out) {
  static const char* const kinds[] = {"ok", "notPermitted", "gone", "failed"};
  *out << kinds[static_cast<int>(result.kind)] << " " << result.code << " \"" << result.description
       << "\"";
}

namespace {

using testing::hex;

constexpr std::int64_t maker = 0x3511;
constexpr std::int64_t dongleProduct = 0x2F06;
constexpr std::int64_t consumerPage = 0x0C;
constexpr std::size_t reportSize = 512;

// The dongle's protocol interface: consumer page, 512-byte reports both ways.
const Bytes consumerDescriptor =
    hex("05 0C 09 01 A1 01 85 01 15 00 26 FF 00 75 08 96 FF 01 09 01 81 02 09 01 91 02 C0");
const Bytes keyboardDescriptor =
    hex("05 01 09 06 A1 01 05 07 19 E0 29 E7 15 00 25 01 75 01 95 08 81 02 C0");

std::string hexDigits(std::int64_t value, int width) {
  std::array<char, 17> text{};
  std::snprintf(text.data(), text.size(), "%0*llX", width, static_cast<unsigned long long>(value));
  return text.data();
}

std::string errorText(int error) {
  return std::strerror(error);
}

// The same interface, whatever id discovery gave it.
HidDeviceRecord withoutId(HidDeviceRecord record) {
  record.id = 0;
  return record;
}

// As root, a node's permissions only count without these capabilities (effective on this thread
// only; they stay permitted and come back at the end of the scope).
class WithoutFileCapabilities {
 public:
  WithoutFileCapabilities() { change(false); }
  ~WithoutFileCapabilities() { change(true); }
  WithoutFileCapabilities(const WithoutFileCapabilities&) = delete;
  WithoutFileCapabilities& operator=(const WithoutFileCapabilities&) = delete;

 private:
  static void change(bool raise) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, 2> data{};
    if (::syscall(SYS_capget, &header, data.data()) != 0) return;
    const std::uint32_t mask = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);
    if (raise) {
      data[0].effective |= mask & data[0].permitted;
    } else {
      data[0].effective &= ~mask;
    }
    ::syscall(SYS_capset, &header, data.data());
  }
};

// The dongle behind a node: the emulator hears every report the backend writes there, and its
// answers go back one at a time, each once the backend has read the one before (the testbed's node
// is a byte stream and would run reports together).
class DongleSide {
 public:
  DongleSide(const std::shared_ptr<PollEventLoop>& loop, int devFd)
      : devFd_(devFd),
        emulator(std::make_shared<DongleEmulator>(testing::postOn(loop),
                                                  [this](Bytes report) { queue(report); })),
        watch_(loop->watchReadable(devFd, [this] { readable(); })) {}
  ~DongleSide() {
    emulator->setSink([](Bytes) {});
  }
  DongleSide(const DongleSide&) = delete;
  DongleSide& operator=(const DongleSide&) = delete;

  // The backend handed this many bytes to its input handler.
  void consumed(std::size_t bytes) {
    inFlight_ -= std::min(bytes, inFlight_);
    sendNext();
  }

 private:
  void readable() {
    std::array<std::uint8_t, 4096> buffer{};
    const ssize_t count = ::read(devFd_, buffer.data(), buffer.size());
    if (count <= 0) {
      watch_.reset();
      return;
    }
    written_.insert(written_.end(), buffer.begin(), buffer.begin() + count);
    while (written_.size() >= reportSize) {
      const Bytes report(written_.begin(), written_.begin() + reportSize);
      written_.erase(written_.begin(), written_.begin() + reportSize);
      emulator->receive(report);
    }
  }

  void queue(const Bytes& report) {
    pending_.push_back(report);
    sendNext();
  }

  void sendNext() {
    if (inFlight_ > 0 || pending_.empty()) return;
    const Bytes report = pending_.front();
    pending_.pop_front();
    ASSERT_EQ(::write(devFd_, report.data(), report.size()), static_cast<ssize_t>(report.size()));
    inFlight_ = report.size();
  }

  const int devFd_;
  Bytes written_;
  std::deque<Bytes> pending_;
  std::size_t inFlight_ = 0;

 public:
  const std::shared_ptr<DongleEmulator> emulator;

 private:
  std::unique_ptr<FdWatcher::Watch> watch_;
};

// The real backend on the real loop, under a umockdev testbed: a /sys and /dev of the test's
// making, with udev's events sent at will, and device nodes whose other end the test holds.
class LinuxHidTest : public ::testing::Test {
 protected:
  struct UsbDevice {
    std::string syspath;
    std::string name;
    std::int64_t vendor;
    std::int64_t product;
  };
  // A hidraw node: its syspath (for udev's events) and its device file.
  struct Node {
    std::string syspath;
    std::string devnode;
  };

  LinuxHidTest() {
    loop = std::make_shared<PollEventLoop>();
    testbed_ = umockdev_testbed_new();
    hid = std::make_shared<LinuxHid>(loop, loop);
  }

  ~LinuxHidTest() override {
    hid.reset();
    g_object_unref(testbed_);
  }

  void SetUp() override {
    ASSERT_TRUE(umockdev_in_mock_environment())
        << "run with umockdev's preload library (LD_PRELOAD=libumockdev-preload.so.0), as CTest "
           "does";
  }

  UsbDevice addUsbDevice(std::int64_t vendor, std::int64_t product) {
    const std::string name = "1-" + std::to_string(++usbDevices_);
    const std::string idVendor = hexDigits(vendor, 4);
    const std::string idProduct = hexDigits(product, 4);
    const gchar* attributes[] = {"idVendor", idVendor.c_str(), "idProduct", idProduct.c_str(),
                                 nullptr};
    const gchar* properties[] = {"DEVTYPE", "usb_device", nullptr};
    return {added(umockdev_testbed_add_devicev(testbed_, "usb", ("usb1/" + name).c_str(), nullptr,
                                               const_cast<gchar**>(attributes),
                                               const_cast<gchar**>(properties))),
            name, vendor, product};
  }

  // An interface of the device with its hid device and hidraw node, as the kernel shows them.
  // Adding the node is the hot-plug: the testbed sends udev's "add" for it.
  Node addInterface(const UsbDevice& usb, int number, const Bytes& descriptor,
                    bool withHidId = true) {
    const std::string interfaceName = usb.name + ":1." + std::to_string(number);
    const std::string interfaceNumber = hexDigits(number, 2);
    const gchar* interfaceAttributes[] = {"bInterfaceNumber", interfaceNumber.c_str(), nullptr};
    const gchar* interfaceProperties[] = {"DEVTYPE", "usb_interface", nullptr};
    const std::string interface = added(umockdev_testbed_add_devicev(
        testbed_, "usb", interfaceName.c_str(), usb.syspath.c_str(),
        const_cast<gchar**>(interfaceAttributes), const_cast<gchar**>(interfaceProperties)));

    const int minor = nodes_++;
    const std::string hidName = "0003:" + hexDigits(usb.vendor, 4) + ":" +
                                hexDigits(usb.product, 4) + "." + hexDigits(minor + 1, 4);
    const std::string hidId = "0003:" + hexDigits(usb.vendor, 8) + ":" + hexDigits(usb.product, 8);
    const gchar* noAttributes[] = {nullptr};
    const gchar* hidProperties[] = {"HID_ID", hidId.c_str(), "HID_NAME", "Test device", nullptr};
    const gchar* namelessProperties[] = {"HID_NAME", "Test device", nullptr};
    const std::string hidDevice = added(umockdev_testbed_add_devicev(
        testbed_, "hid", hidName.c_str(), interface.c_str(), const_cast<gchar**>(noAttributes),
        const_cast<gchar**>(withHidId ? hidProperties : namelessProperties)));
    std::uint8_t none = 0;
    umockdev_testbed_set_attribute_binary(
        testbed_, hidDevice.c_str(), "report_descriptor",
        descriptor.empty() ? &none : const_cast<std::uint8_t*>(descriptor.data()),
        static_cast<gint>(descriptor.size()));

    const std::string nodeName = "hidraw" + std::to_string(minor);
    const Node node{hidDevice + "/hidraw/" + nodeName, "/dev/" + nodeName};
    const std::string description =
        "P: " + node.syspath.substr(4) + "\nN: " + nodeName + "\nE: DEVNAME=" + node.devnode +
        "\nE: SUBSYSTEM=hidraw\nE: MAJOR=240\nE: MINOR=" + std::to_string(minor) +
        "\nA: dev=240:" + std::to_string(minor) + "\\n\n";
    GError* error = nullptr;
    EXPECT_TRUE(umockdev_testbed_add_from_string(testbed_, description.c_str(), &error))
        << (error != nullptr ? error->message : "");
    if (error != nullptr) g_error_free(error);
    return node;
  }

  // A dongle as it is sold: a keyboard interface beside the one that speaks the protocol.
  Node plugDongle() {
    const UsbDevice usb = addUsbDevice(maker, dongleProduct);
    addInterface(usb, 0, keyboardDescriptor);
    return addInterface(usb, 3, consumerDescriptor);
  }

  // udev's "remove" comes while the node is still there, as the kernel sends it.
  void unplug(const Node& node) {
    umockdev_testbed_uevent(testbed_, node.syspath.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_, node.syspath.c_str());
  }

  void removeDevice(const std::string& syspath) {
    umockdev_testbed_remove_device(testbed_, syspath.c_str());
  }

  void uevent(const Node& node, const char* action) {
    umockdev_testbed_uevent(testbed_, node.syspath.c_str(), action);
  }

  // The test's end of a node.
  int devFd(const Node& node) {
    return umockdev_testbed_get_dev_fd(testbed_, node.devnode.c_str());
  }

  std::string rootPath(const std::string& path) {
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    std::string out = std::string(root) + path;
    g_free(root);
    return out;
  }

  // How many of this process's descriptors have the node open. Read from /proc rather than by
  // looking at every descriptor, some of which belong to the testbed's own threads.
  int openCount(const Node& node) {
    std::error_code error;
    const auto device = std::filesystem::read_symlink(rootPath(node.devnode), error);
    if (error) return -1;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
      if (std::filesystem::read_symlink(entry.path(), error) == device) ++count;
    }
    return count;
  }

  HidPort::Handlers recording() {
    return {[this](const HidDeviceRecord& record) { arrivals.push_back(record); },
            [this](const HidDeviceRecord& record) { removals.push_back(record); }};
  }

  HidResult start() { return hid->start(maker, consumerPage, recording()); }

  // Runs the loop until done() holds; false if it does not within a generous time.
  bool runUntil(const std::function<bool()>& done, double timeout = 10) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeout));
    auto active = std::make_shared<bool>(true);
    bool met = false;
    // Checks again a moment later only while waiting, and nothing is left pending after: timers
    // kept from hundreds of calls would slow the loop and grow the process.
    const auto check = std::make_shared<std::function<void()>>();
    *check = [&, active, again = std::weak_ptr(check)] {
      if (!*active) return;
      met = done();
      if (met || std::chrono::steady_clock::now() >= deadline) {
        *active = false;
        loop->quit(met ? 0 : 1);
      } else if (const auto next = again.lock()) {
        loop->postAfter(0.001, *next);
      }
    };
    loop->postAfter(0.001, *check);
    loop->run();
    *active = false;
    return met;
  }

  // Runs the loop until the work posted so far, and what it posted in turn, has run.
  void settle() {
    bool first = false;
    bool second = false;
    loop->post([&] {
      first = true;
      loop->post([&] { second = true; });
    });
    ASSERT_TRUE(runUntil([&] { return first && second; }));
  }

  // Starts discovery and lets it report what is present.
  void startAndSettle() {
    ASSERT_TRUE(start().isOk());
    EXPECT_TRUE(arrivals.empty()) << "reported inside start()";
    settle();
  }

  HidDeviceRecord expected(const Node& node, std::int64_t product = dongleProduct) {
    return {0, maker, product, consumerPage, node.devnode};
  }

  std::shared_ptr<PollEventLoop> loop;
  std::shared_ptr<LinuxHid> hid;
  std::vector<HidDeviceRecord> arrivals;
  std::vector<HidDeviceRecord> removals;

 private:
  static std::string added(gchar* syspath) {
    std::string out = syspath != nullptr ? syspath : "";
    g_free(syspath);
    return out;
  }

  UMockdevTestbed* testbed_ = nullptr;
  int usbDevices_ = 1;
  int nodes_ = 0;
};

TEST_F(LinuxHidTest, ReportsTheInterfacesOfTheMakerThatSpeakTheProtocol) {
  const Node dongle = plugDongle();
  const UsbDevice sibling = addUsbDevice(maker, 0x2F07);
  addInterface(sibling, 0, keyboardDescriptor);
  const Node siblingNode = addInterface(sibling, 1, consumerDescriptor);
  addInterface(addUsbDevice(0x046D, dongleProduct), 0, consumerDescriptor);
  const UsbDevice odd = addUsbDevice(maker, 0x2F08);
  addInterface(odd, 0, {});
  addInterface(odd, 1, hex("06 0C"));
  addInterface(odd, 2, hex("FE 10 01 05 0C"));
  addInterface(odd, 3, consumerDescriptor, false);

  startAndSettle();

  ASSERT_EQ(arrivals.size(), 2U);
  std::vector<HidDeviceRecord> reported;
  for (const auto& record : arrivals) reported.push_back(withoutId(record));
  EXPECT_EQ(reported,
            (std::vector<HidDeviceRecord>{expected(dongle), expected(siblingNode, 0x2F07)}));
  EXPECT_NE(arrivals[0].id, 0U);
  EXPECT_NE(arrivals[0].id, arrivals[1].id);
  EXPECT_TRUE(removals.empty());
}

TEST_F(LinuxHidTest, FollowsInterfacesThatComeAndGo) {
  startAndSettle();
  EXPECT_TRUE(arrivals.empty());

  // What does not match is passed over; the dongle's arrival shows that it was seen first.
  const Node stranger = addInterface(addUsbDevice(0x046D, dongleProduct), 0, consumerDescriptor);
  const Node dongle = plugDongle();
  ASSERT_TRUE(runUntil([&] { return !arrivals.empty(); }));
  ASSERT_EQ(arrivals.size(), 1U);
  EXPECT_EQ(withoutId(arrivals[0]), expected(dongle));

  // A repeated "add" is the same interface, still there.
  uevent(dongle, "add");
  unplug(stranger);
  unplug(dongle);
  ASSERT_TRUE(runUntil([&] { return !removals.empty(); }));
  EXPECT_EQ(removals, std::vector<HidDeviceRecord>{arrivals[0]});
  EXPECT_EQ(arrivals.size(), 1U);

  const Node again = plugDongle();
  ASSERT_TRUE(runUntil([&] { return arrivals.size() == 2; }));
  EXPECT_EQ(withoutId(arrivals[1]), expected(again));
  EXPECT_NE(arrivals[1].id, arrivals[0].id);
}

TEST_F(LinuxHidTest, StartFailsWithoutUdevAndRestartTriesAgain) {
  const Node dongle = plugDongle();
  {
    // The testbed's udev takes its events on a socket in the testbed's root directory.
    const std::string root = rootPath("");
    ASSERT_EQ(::chmod(root.c_str(), 0555), 0);
    {
      const WithoutFileCapabilities dropped;
      EXPECT_EQ(start(), HidResult::failed(EACCES, errorText(EACCES)));
    }
    ASSERT_EQ(::chmod(root.c_str(), 0700), 0);
  }
  settle();
  EXPECT_TRUE(arrivals.empty());

  // Starting again tries again.
  EXPECT_TRUE(start().isOk());
  EXPECT_TRUE(arrivals.empty()) << "reported inside start()";
  ASSERT_TRUE(runUntil([&] { return !arrivals.empty(); }));
  EXPECT_EQ(withoutId(arrivals[0]), expected(dongle));
  EXPECT_TRUE(start().isOk());
  settle();
  EXPECT_EQ(arrivals.size(), 1U);
}

TEST_F(LinuxHidTest, WhatIsWrittenReachesTheDongleAndItsAnswersReachTheInputHandler) {
  const Node node = plugDongle();
  startAndSettle();
  ASSERT_EQ(arrivals.size(), 1U);

  DongleSide dongle(loop, devFd(node));
  Bytes input;
  auto opened = hid->open(arrivals[0], [&](std::span<const std::uint8_t> report) {
    input.insert(input.end(), report.begin(), report.end());
    dongle.consumed(report.size());
  });
  ASSERT_EQ(opened.result, HidResult::ok());
  ASSERT_NE(opened.connection, nullptr);

  std::vector<HidResult> results;
  std::thread sender([&, connection = opened.connection] {
    results.push_back(connection->write(Proto::batteryRequest()));
    results.push_back(connection->write(Proto::connectionRequest()));
  });
  ASSERT_TRUE(runUntil([&] { return input.size() >= 2 * reportSize; }));
  sender.join();

  EXPECT_EQ(results, (std::vector<HidResult>{HidResult::ok(), HidResult::ok()}));
  EXPECT_EQ(dongle.emulator->received(),
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 3}, {0x11, 9}}));
  ASSERT_EQ(input.size(), 2 * reportSize);
  const auto battery = Proto::parseFrames(std::span(input).first(reportSize));
  const auto connection = Proto::parseFrames(std::span(input).subspan(reportSize));
  ASSERT_EQ(battery.size(), 1U);
  EXPECT_EQ(battery[0].tag1, 2);
  EXPECT_EQ(battery[0].tag2, 0x8003);
  EXPECT_EQ(battery[0].value, hex("00 07"));
  ASSERT_EQ(connection.size(), 1U);
  EXPECT_EQ(connection[0].tag1, 0x11);
  EXPECT_EQ(connection[0].tag2, 0x8009);
  EXPECT_EQ(connection[0].value, hex("01"));
}

TEST_F(LinuxHidTest, OpenSaysWhyANodeCannotBeOpened) {
  const Node node = plugDongle();
  ASSERT_EQ(::chmod(rootPath(node.devnode).c_str(), 0), 0);
  const std::string socketPath = rootPath("/socket");
  const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct Case {
    std::string name;
    std::string path;
    HidResult result;
  };
  const Case cases[] = {
      {"a node without permission", node.devnode,
       HidResult::notPermitted("No access to the dongle: install the udev rule (quillby udev-rule)",
                               EACCES)},
      {"a node that is gone", "/dev/hidraw99", HidResult::gone(ENOENT, errorText(ENOENT))},
      {"a file with no device behind it", socketPath, HidResult::gone(ENXIO, errorText(ENXIO))},
      {"a directory", rootPath("/dev"), HidResult::failed(EISDIR, errorText(EISDIR))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool delivered = false;
    HidPort::Opened opened;
    {
      const WithoutFileCapabilities dropped;
      opened = hid->open({1, maker, dongleProduct, consumerPage, c.path},
                         [&](std::span<const std::uint8_t>) { delivered = true; });
    }
    EXPECT_EQ(opened.result, c.result);
    EXPECT_EQ(opened.connection, nullptr);
    EXPECT_FALSE(delivered);
  }
  ::close(listening);
  ::chmod(rootPath(node.devnode).c_str(), 0666);
}

TEST_F(LinuxHidTest, TheNodeStaysOpenUntilTheLastHolderLetsGo) {
  const Node node = plugDongle();
  startAndSettle();
  ASSERT_EQ(arrivals.size(), 1U);
  const int before = openCount(node);

  auto opened = hid->open(arrivals[0], [](std::span<const std::uint8_t>) {});
  ASSERT_NE(opened.connection, nullptr);
  EXPECT_EQ(openCount(node), before + 1);
  auto sender = opened.connection;
  opened.connection.reset();
  EXPECT_EQ(openCount(node), before + 1);
  EXPECT_EQ(sender->write(Proto::batteryRequest()), HidResult::ok());
  sender.reset();
  EXPECT_EQ(openCount(node), before);

  Bytes written(reportSize);
  ASSERT_EQ(::read(devFd(node), written.data(), written.size()), static_cast<ssize_t>(reportSize));
  EXPECT_EQ(written, Proto::batteryRequest());
}

TEST_F(LinuxHidTest, NoInputIsDeliveredOnceTheConnectionIsLetGoOnAnotherThread) {
  const Node node = plugDongle();
  startAndSettle();
  ASSERT_EQ(arrivals.size(), 1U);
  const int before = openCount(node);

  // The sender lets go of the last hold while the loop is busy with something else, and an input
  // report is already waiting: it must not be delivered.
  int trigger[2];
  ASSERT_EQ(::pipe2(trigger, O_CLOEXEC | O_NONBLOCK), 0);
  std::shared_ptr<HidConnection> held;
  auto busy = loop->watchReadable(trigger[0], [&] {
    char byte = 0;
    while (::read(trigger[0], &byte, 1) == 1) {
    }
    std::thread sender([connection = std::move(held)]() mutable {
      EXPECT_EQ(connection->write(Proto::batteryRequest()), HidResult::ok());
      connection.reset();
    });
    sender.join();
  });
  int delivered = 0;
  auto opened = hid->open(arrivals[0], [&](std::span<const std::uint8_t>) { ++delivered; });
  ASSERT_NE(opened.connection, nullptr);
  held = std::move(opened.connection);

  const Bytes answer = testing::report(0x14, Proto::frame(2, 0x8003, hex("00 07")));
  ASSERT_EQ(::write(devFd(node), answer.data(), answer.size()),
            static_cast<ssize_t>(answer.size()));
  ASSERT_EQ(::write(trigger[1], "x", 1), 1);
  ASSERT_TRUE(runUntil([&] { return openCount(node) == before; }));
  settle();
  EXPECT_EQ(delivered, 0);

  busy.reset();
  ::close(trigger[0]);
  ::close(trigger[1]);
}

TEST_F(LinuxHidTest, UnpluggingWhileAWriteWaitsEndsTheWriteAndReportsTheRemoval) {
  const Node node = plugDongle();
  startAndSettle();
  ASSERT_EQ(arrivals.size(), 1U);
  auto opened = hid->open(arrivals[0], [](std::span<const std::uint8_t>) {});
  ASSERT_NE(opened.connection, nullptr);

  // Nobody reads the node, so it fills up and a write waits for room.
  std::atomic<int> written{0};
  HidResult last;
  std::thread sender([&, connection = opened.connection] {
    HidResult result;
    while ((result = connection->write(Proto::batteryRequest())).isOk()) ++written;
    last = result;
  });
  ASSERT_TRUE(runUntil([&] { return written.load() > 0; }));
  unplug(node);
  ::close(devFd(node));
  opened.connection.reset();
  ASSERT_TRUE(runUntil([&] { return !removals.empty(); }));
  sender.join();

  EXPECT_EQ(removals, std::vector<HidDeviceRecord>{arrivals[0]});
  EXPECT_EQ(last, HidResult::gone(EIO, errorText(EIO)));
  settle();
}

TEST_F(LinuxHidTest, AWriteNobodyTakesFailsInsteadOfWaitingForever) {
  const Node node = plugDongle();
  startAndSettle();
  ASSERT_EQ(arrivals.size(), 1U);
  auto opened = hid->open(arrivals[0], [](std::span<const std::uint8_t>) {});
  ASSERT_NE(opened.connection, nullptr);

  HidResult result;
  std::thread sender([&, connection = opened.connection] {
    while ((result = connection->write(Proto::batteryRequest())).isOk()) {
    }
  });
  sender.join();
  EXPECT_EQ(result, HidResult::failed(ETIMEDOUT, errorText(ETIMEDOUT)));
}

// A report of a size the dongle never sends, which no frame can be read from: it starts with the
// battery's report ID, then headers of frames that claim more bytes than the report holds.
Bytes junkReport(std::size_t size) {
  Bytes junk(size, 0);
  const Bytes header = hex("A5 5A FF FF 01 01 00 00 FF FF 00 00");
  if (size > 0) junk[0] = Proto::batteryReportID;
  for (std::size_t i = 1; i < size; ++i) junk[i] = header[(i - 1) % header.size()];
  return junk;
}

TEST_F(LinuxHidTest, InputOfAnySizeIsReadInFullWithoutOverrunningTheBufferAndReadingGoesOn) {
  // A zero-length report never reaches a reader on Linux: hid-core refuses an empty report and
  // hidraw's read skips one. Nor could the testbed's node, a byte stream, carry it. The commands
  // meet empty reports on the simulated platform (WatchCommandTest).
  const Node node = plugDongle();
  startAndSettle();
  ASSERT_EQ(arrivals.size(), 1U);
  const int end = devFd(node);
  std::vector<Bytes> deliveries;
  auto opened = hid->open(arrivals[0], [&](std::span<const std::uint8_t> report) {
    deliveries.emplace_back(report.begin(), report.end());
  });
  ASSERT_NE(opened.connection, nullptr);
  const auto delivered = [&] {
    std::size_t total = 0;
    for (const auto& report : deliveries) total += report.size();
    return total;
  };
  // The testbed's node takes part of a large report at a time; the rest goes in as it is read.
  const auto put = [&](const Bytes& bytes) {
    const std::size_t before = delivered();
    std::size_t sent = 0;
    // Without waiting for room: the backend reads on this same thread.
    const int flags = ::fcntl(end, F_GETFL);
    ASSERT_EQ(::fcntl(end, F_SETFL, flags | O_NONBLOCK), 0);
    const bool allRead = runUntil([&] {
      const ssize_t count =
          sent < bytes.size() ? ::write(end, bytes.data() + sent, bytes.size() - sent) : 0;
      if (count > 0) sent += static_cast<std::size_t>(count);
      return sent == bytes.size() && delivered() >= before + bytes.size();
    });
    ::fcntl(end, F_SETFL, flags);
    ASSERT_TRUE(allRead) << sent << " bytes of " << bytes.size() << " written, "
                         << delivered() - before << " read";
  };

  const Bytes answer =
      testing::report(Proto::batteryReportID, Proto::frame(2, 0x8003, hex("00 07")));
  // The largest report the buffer holds, one byte more, and the largest report recent kernels
  // hand out (HID_MAX_BUFFER_SIZE, 16 KiB; hidraw itself would cut it to the buffer).
  for (const std::size_t size : {std::size_t{4096}, std::size_t{4097}, std::size_t{16384}}) {
    SCOPED_TRACE(size);
    deliveries.clear();
    const Bytes junk = junkReport(size);
    ASSERT_NO_FATAL_FAILURE(put(junk));
    ASSERT_NO_FATAL_FAILURE(put(answer));

    Bytes all;
    std::size_t longest = 0;
    int answers = 0;
    for (const auto& report : deliveries) {
      longest = std::max(longest, report.size());
      all.insert(all.end(), report.begin(), report.end());
      for (const auto& reply : Proto::parseFrames(report)) {
        EXPECT_EQ(reply.tag1, 2);
        EXPECT_EQ(reply.value, hex("00 07"));
        ++answers;
      }
    }
    EXPECT_LE(longest, std::size_t{4096});
    Bytes expectedBytes = junk;
    expectedBytes.insert(expectedBytes.end(), answer.begin(), answer.end());
    EXPECT_EQ(all, expectedBytes) << "bytes lost, doubled or out of order";
    EXPECT_EQ(answers, 1);
  }

  // The connection still writes.
  EXPECT_EQ(opened.connection->write(Proto::batteryRequest()), HidResult::ok());
  Bytes written(reportSize);
  ASSERT_EQ(::read(end, written.data(), written.size()), static_cast<ssize_t>(reportSize));
  EXPECT_EQ(written, Proto::batteryRequest());
}

// What the process holds: descriptors (less the testbed's own ends of the nodes, the master sides
// of pseudo-terminals that it keeps until it ends), threads, and resident memory.
struct Holdings {
  int descriptors = 0;
  int threads = 0;
  long residentKiB = 0;
};

Holdings holdings() {
  Holdings out;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    if (std::filesystem::read_symlink(entry.path(), error) != "/dev/ptmx") ++out.descriptors;
  }
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/task", error)) {
    ++out.threads;
  }
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  out.residentKiB = resident * (::sysconf(_SC_PAGESIZE) / 1024);
  return out;
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer holds freed memory back in quarantine, so resident memory grows with what was
// allocated, leak or not; LeakSanitizer checks memory in that build instead.
constexpr bool residentMemoryTells = false;
#elif defined(__SANITIZE_THREAD__)
// ThreadSanitizer keeps the history of every thread that ran (a writer each cycle here) and the
// shadow of every address used: about 10 KiB a cycle of its own.
constexpr bool residentMemoryTells = false;
#else
constexpr bool residentMemoryTells = true;
#endif

TEST_F(LinuxHidTest, PluggingTheDongleInAndOutLeavesNoDescriptorThreadOrMemoryBehind) {
  startAndSettle();
  // Plugged in, opened, written to and answered, unplugged, let go.
  const auto cycle = [&] {
    const UsbDevice usb = addUsbDevice(maker, dongleProduct);
    const Node node = addInterface(usb, 3, consumerDescriptor);
    const std::size_t arrived = arrivals.size() + 1;
    ASSERT_TRUE(runUntil([&] { return arrivals.size() == arrived; }));
    {
      DongleSide dongle(loop, devFd(node));
      dongle.emulator->setAnswerDelay(0);
      Bytes input;
      auto opened = hid->open(arrivals.back(), [&](std::span<const std::uint8_t> report) {
        input.insert(input.end(), report.begin(), report.end());
        dongle.consumed(report.size());
      });
      ASSERT_NE(opened.connection, nullptr);
      HidResult result;
      std::thread sender([&, connection = opened.connection] {
        result = connection->write(Proto::batteryRequest());
      });
      ASSERT_TRUE(runUntil([&] { return input.size() >= reportSize; }));
      sender.join();
      EXPECT_EQ(result, HidResult::ok());
      unplug(node);
      ASSERT_TRUE(runUntil([&] { return removals.size() == arrived; }));
    }
    // The rest of the device goes too, or the testbed's tree grows with every cycle.
    const std::string hidDevice = node.syspath.substr(0, node.syspath.rfind("/hidraw/"));
    for (const auto& syspath :
         {hidDevice, hidDevice.substr(0, hidDevice.rfind('/')), usb.syspath}) {
      removeDevice(syspath);
    }
    settle();
  };
  const auto cycles = [&](int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_NO_FATAL_FAILURE(cycle());
    }
  };

  // The first cycles make what is made once (the loop's notifiers, the allocator's arenas).
  ASSERT_NO_FATAL_FAILURE(cycles(5));
  const Holdings start = holdings();
  ASSERT_NO_FATAL_FAILURE(cycles(45));
  const Holdings after50 = holdings();
  ASSERT_NO_FATAL_FAILURE(cycles(150));
  // A thread or a descriptor on its way out is counted until it is gone: a busy machine may take a
  // while to let it go, so it gets ten seconds to.
  Holdings after200 = holdings();
  for (int i = 0;
       i < 100 && (after200.threads != start.threads || after200.descriptors != start.descriptors);
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    after200 = holdings();
  }
  ASSERT_EQ(arrivals.size(), 200U);
  ASSERT_EQ(removals.size(), 200U);

  for (const auto& [name, value] :
       {std::pair{"descriptors", after200.descriptors}, std::pair{"threads", after200.threads},
        std::pair{"resident KiB at 5", static_cast<int>(start.residentKiB)},
        std::pair{"resident KiB at 50", static_cast<int>(after50.residentKiB)},
        std::pair{"resident KiB at 200", static_cast<int>(after200.residentKiB)}}) {
    RecordProperty(name, value);
  }
  EXPECT_EQ(after50.descriptors, start.descriptors);
  EXPECT_EQ(after200.descriptors, start.descriptors);
  EXPECT_EQ(after200.threads, start.threads);
  if (residentMemoryTells) {
    // A node's reader alone is over 4 KiB: 150 of them kept would be 600 KiB.
    EXPECT_LT(after200.residentKiB - after50.residentKiB, 256) << "from " << after50.residentKiB;
  }
}

}  // namespace
}  // namespace quillby
