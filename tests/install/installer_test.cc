/*
 * Drives Installer through launch at login, the first-launch questions, the move and the
 * uninstall, and checks the questions, file operations, settings writes and terminations that
 * follow. A test scripts answers and failures on the simulations first, then calls a flow, then
 * runs the virtual main loop, because what follows an open or a move to the Trash waits there
 * until the loop runs. The simulations are shared pointers held by the fixture, so a second
 * Installer built from platform() sees the same settings and files. The last group replaces the
 * macOS rules with HomeBinRules to show that folders, companions and wording come from the rules.
 */
#include "install/installer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backends/macos/rules/mac_install_rules.h"
#include "backends/sim/sim_app_identity.h"
#include "backends/sim/sim_application.h"
#include "backends/sim/sim_autostart.h"
#include "backends/sim/sim_file_system.h"
#include "backends/sim/sim_questions.h"
#include "backends/sim/sim_running_apps.h"
#include "backends/sim/sim_settings.h"
#include "backends/sim/sim_workspace.h"
#include "backends/sim/virtual_main_loop.h"

namespace quillby {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Op = SimFileSystem::Operation;

// Positions in Question::buttons, counted from zero. In each two-button question here the first
// button goes ahead and the second declines, so in loginQuestion() secondButton means "No Thanks".
constexpr std::size_t firstButton = 0;
constexpr std::size_t secondButton = 1;

// The texts every user sees; written out in full so that any change of wording shows here.
Question loginQuestion() {
  return {.title = "Start Quillby when you log in?",
          .text =
              "The battery then stays in your menu bar after a restart. You can "
              "change this later from the menu.",
          .buttons = {"Start at Login", "No Thanks"}};
}

// The informative text varies with where the copy runs; the rest is fixed. This and its
// counterpart for the other rules are the questions that carry a tick box, whose answer is stored
// apart from the button chosen.
Question moveQuestion(const std::string& informative) {
  return {.title = "Move Quillby to Applications?",
          .text = informative,
          .buttons = {"Move to Applications", "Not Now"},
          .dontAskAgainLabel = "Don't ask again"};
}

// A message that only informs: it names no buttons, so they stay at the default of Question. The
// failure, approval and refusal texts below are built on it.
Question plain(const std::string& message, const std::string& informative) {
  return {.title = message, .text = informative};
}

Question registerFailed(const std::string& error) {
  return plain("Could not turn on launch at login", error);
}

Question approvalNeeded() {
  return plain("Launch at login needs your approval",
               "Approve Quillby in System Settings > General > Login Items.");
}

// The error comes first, then a blank line, then what the user can do by hand. Only the hint
// depends on the rules; HomeBinRules supplies another one.
Question moveFailed(const std::string& error) {
  return plain("Could not move the app",
               error + "\n\nYou can drag it to the Applications folder yourself.");
}

Question uninstallConfirmation() {
  return {.title = "Uninstall Quillby?",
          .text =
              "It will stop starting at login and the app will be moved to the "
              "Trash. It stores nothing else on your Mac.",
          .buttons = {"Uninstall", "Cancel"}};
}

Question uninstallRefusal() {
  return plain("Move the app to Applications first",
               "This copy is running from a disk image or a temporary location, so it cannot "
               "remove itself. Delete the app you downloaded, or move this one to Applications "
               "and choose Uninstall again.");
}

// Expected both for a copy on a read-only volume and for one under an AppTranslocation folder. The
// path is not named, unlike for a copy in a folder such as Downloads.
const std::string fromDiskImage =
    "It is running from a disk image or a temporary location. Moving it to Applications lets it "
    "start at login and keeps it off the disk image.";

// Hands work on to the virtual main loop, noting the thread each piece was posted from.
class PostingThreads : public WorkQueue {
 public:
  explicit PostingThreads(std::shared_ptr<VirtualMainLoop> loop) : loop_(std::move(loop)) {}

  void post(std::function<void()> work) override {
    {
      // A completion may post from its own thread while the test thread calls threads(), so both
      // take the mutex. The inner block releases it before the work goes to the loop, so the
      // loop's post never runs with this lock held.
      const std::lock_guard lock(mutex_);
      threads_.push_back(std::this_thread::get_id());
    }
    loop_->post(std::move(work));
  }

  // Returns a copy made under the lock, so the caller can look through it while other threads go
  // on posting. A reference would outlive the lock.
  std::vector<std::thread::id> threads() const {
    const std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  std::shared_ptr<VirtualMainLoop> loop_;
  mutable std::mutex mutex_;
  std::vector<std::thread::id> threads_;
};

class InstallerTest : public testing::Test {
 protected:
  // The identity starts out at this bundle on a read-only volume, so a test that does not set a
  // path runs as a temporary copy. The plist gives the folder some content, which lets a test see
  // that a copy takes the contents along.
  InstallerTest() {
    files->addFolder("/Volumes/Quillby/Quillby.app");
    files->addFile("/Volumes/Quillby/Quillby.app/Contents/Info.plist", "plist");
    files->setReadOnlyVolume("/Volumes/Quillby");
    // Every question must come up with the application in front of it.
    questions->onAsk = [this](const Question&) {
      activationsAtQuestions.push_back(application->activations());
    };
  }

  // Sets the path and also creates the folder, so that there is something to copy or to trash.
  // Tests with dots in the path set it on the identity directly, since they don't want such a
  // folder made.
  void runFrom(const std::string& path) {
    identity->setPath(path);
    files->addFolder(path);
  }

  std::vector<Question> shown() const { return questions->questions(); }

  // The application must be activated exactly once before each question: the first sees a count of
  // 1, the second 2. Two questions after a single activation would record 1 and 1 and fail. With
  // no questions recorded the loop checks nothing, so tests compare shown() as well.
  void expectEachQuestionInFront() const {
    for (std::size_t i = 0; i < activationsAtQuestions.size(); ++i) {
      EXPECT_EQ(activationsAtQuestions[i], static_cast<int>(i) + 1) << "question " << i;
    }
  }

  std::shared_ptr<SimAutostart> autostart = std::make_shared<SimAutostart>();
  std::shared_ptr<SimSettings> settings = std::make_shared<SimSettings>();
  std::shared_ptr<SimAppIdentity> identity =
      std::make_shared<SimAppIdentity>("/Volumes/Quillby/Quillby.app", "local.quillby");
  // The home folder decides which per-user Applications folder counts as installed: here
  // /Users/a/Applications. AnotherPlatformsRules changes it after construction.
  std::shared_ptr<SimFileSystem> files = std::make_shared<SimFileSystem>("/Users/a");
  std::shared_ptr<SimWorkspace> workspace = std::make_shared<SimWorkspace>();
  // Uses the same identifier as the identity above. The move looks up running copies by that
  // identifier, so a differing one would leave the older copy running in the move test.
  std::shared_ptr<SimRunningApps> runningApps = std::make_shared<SimRunningApps>("local.quillby");
  std::shared_ptr<SimQuestions> questions = std::make_shared<SimQuestions>();
  std::shared_ptr<SimApplication> application = std::make_shared<SimApplication>();
  std::shared_ptr<InstallRules> rules = std::make_shared<MacInstallRules>();
  std::shared_ptr<VirtualMainLoop> loop =
      std::make_shared<VirtualMainLoop>(std::chrono::system_clock::time_point{});
  // Stands between the installer and the loop, so a test can tell which thread posted the work as
  // well as when it ran. It shares the loop that the tests run.
  std::shared_ptr<PostingThreads> mainQueue = std::make_shared<PostingThreads>(loop);
  // The platform with these backends, and the given install rules.
  Platform platform(std::shared_ptr<InstallRules> installRules) const {
    Platform platform;
    platform.autostart = autostart;
    platform.settings = settings;
    platform.identity = identity;
    platform.files = files;
    platform.workspace = workspace;
    platform.runningApps = runningApps;
    platform.questions = questions;
    platform.application = application;
    platform.installRules = std::move(installRules);
    return platform;
  }

  // Must stay below the pointers, because platform(rules) copies them while this member is being
  // initialised. Declared earlier, it would read pointers that are not yet constructed.
  Installer installer{platform(rules), mainQueue};
  std::vector<int> activationsAtQuestions;
};

// Location

using Place = InstallRules::Place;

// With queryFails set, the file system gives no answer about the volume of this path, which is
// different from answering that the volume is writable.
struct LocationCase {
  std::string path;
  bool queryFails;
  Place expected;
};

class InstallerLocation : public InstallerTest, public testing::WithParamInterface<LocationCase> {};

TEST_P(InstallerLocation, ReadsTheBundleTheVolumeAndTheHome) {
  const auto& c = GetParam();
  runFrom(c.path);
  // The fixture has already marked /Volumes/Quillby read-only, so the first two rows share a path
  // and differ only in whether the question is answered. That alone turns temporary into
  // elsewhere.
  if (c.queryFails) files->failVolumeQuery(c.path);
  EXPECT_EQ(installer.location(), c.expected);
}

// Both Applications folders count as installed, the system's and the one in the home folder. The
// last row shows that a missing volume answer does not change that: the folder is enough.
INSTANTIATE_TEST_SUITE_P(
    Bundles, InstallerLocation,
    testing::Values(LocationCase{"/Volumes/Quillby/Quillby.app", false, Place::temporary},
                    // An unanswered volume question counts as a writable volume.
                    LocationCase{"/Volumes/Quillby/Quillby.app", true, Place::elsewhere},
                    LocationCase{"/Users/a/Applications/Quillby.app", false, Place::installed},
                    LocationCase{"/Users/a/Downloads/Quillby.app", false, Place::elsewhere},
                    LocationCase{"/Applications/Quillby.app", true, Place::installed}));

// setLaunchAtLogin

TEST_F(InstallerTest, SetLaunchAtLoginHandsBackTheServiceTextUnchanged) {
  // Success is nullopt, not an empty string.
  EXPECT_EQ(installer.setLaunchAtLogin(true), std::nullopt);
  EXPECT_EQ(autostart->state(), AutostartState::on);
  EXPECT_EQ(installer.setLaunchAtLogin(false), std::nullopt);
  EXPECT_EQ(autostart->state(), AutostartState::off);

  autostart->failEnable("Operation not permitted");
  EXPECT_EQ(installer.setLaunchAtLogin(true), "Operation not permitted");
  // An empty error text is still a failure and comes back as an empty string. A caller has to ask
  // whether there is a value, not whether the text is empty, or this failure would pass for
  // success.
  autostart->failDisable("");
  EXPECT_EQ(installer.setLaunchAtLogin(false), "");
  // Failed attempts count as calls too: one success and one failure each way make two. No question
  // appears, since this call hands its error to the caller and leaves showing it to them.
  EXPECT_EQ(autostart->enableCalls(), 2);
  EXPECT_EQ(autostart->disableCalls(), 2);
  EXPECT_THAT(shown(), IsEmpty());
}

// First launch from an Applications folder

struct LoginFlowCase {
  // The fields down to needsApproval set the scene and the rest state the outcome. The answers are
  // button positions used in the order given, and a missing enableError lets the registration
  // succeed.
  std::string name;
  AutostartState state;
  bool askedBefore;
  std::vector<std::size_t> answers;
  std::optional<std::string> enableError;
  bool needsApproval;
  std::vector<Question> expectedQuestions;
  int expectedEnables;
  AutostartState expectedState;
  int expectedSettingsOpened;
};

class FirstLaunchFromApplications : public InstallerTest,
                                    public testing::WithParamInterface<LoginFlowCase> {};

TEST_P(FirstLaunchFromApplications, AsksAboutLaunchAtLoginOnce) {
  const auto& c = GetParam();
  runFrom("/Applications/Quillby.app");
  autostart->setState(c.state);
  if (c.askedBefore) settings->seed(Installer::askedLoginKey, "true");
  // The answers have to be queued before the flow starts, because it asks its questions within the
  // one call below. A row that expects no question queues none.
  for (const std::size_t answer : c.answers) questions->answer(answer);
  autostart->failEnable(c.enableError);
  autostart->enableNeedsApproval(c.needsApproval);
  bool keyWrittenBeforeAsking = true;
  int settingsOpenedDuringQuestions = 0;
  // This replaces the hook set by the fixture, so it has to record the activations itself. Without
  // that line the list would stay empty and expectEachQuestionInFront() would pass without
  // checking anything.
  questions->onAsk = [&](const Question&) {
    activationsAtQuestions.push_back(application->activations());
    // The key must already be stored when a question is on screen, so an application that ends
    // before the answer does not ask again at the next start. The name is spelled out instead of
    // using the constant, which pins the name under which existing users have it stored.
    keyWrittenBeforeAsking = keyWrittenBeforeAsking && flag(*settings, "askedLaunchAtLogin");
    // Adds the running count seen at each question, so the sum stays zero only if the count was
    // zero every time. In NeedsApproval the settings open once in total, but after the approval
    // message has been answered.
    settingsOpenedDuringQuestions += autostart->settingsOpened();
  };

  installer.runFirstLaunchFlow();

  EXPECT_EQ(shown(), c.expectedQuestions);
  expectEachQuestionInFront();
  EXPECT_TRUE(keyWrittenBeforeAsking);
  EXPECT_EQ(autostart->enableCalls(), c.expectedEnables);
  EXPECT_EQ(autostart->state(), c.expectedState);
  EXPECT_EQ(autostart->settingsOpened(), c.expectedSettingsOpened);
  EXPECT_EQ(settingsOpenedDuringQuestions, 0) << "settings open only once the question is answered";
  // A stored key is not written again. Otherwise exactly one write is expected, even where no
  // question comes: AlreadyEnabled shows nothing but still marks the question as asked.
  if (c.askedBefore) {
    EXPECT_THAT(settings->writes(), IsEmpty());
  } else {
    EXPECT_THAT(settings->writes(), ElementsAre(SimSettings::Write{"askedLaunchAtLogin", "true"}));
  }
  EXPECT_THAT(files->operations(), IsEmpty());
  EXPECT_THAT(workspace->opened(), IsEmpty());
}

// The state before the flow and the answer decide the outcome together. RegisterFails and
// NeedsApproval both make one enable call and add a second message, but the first ends off and the
// second ends waitingForApproval. Declining makes no enable call at all.
INSTANTIATE_TEST_SUITE_P(
    Answers, FirstLaunchFromApplications,
    testing::Values(LoginFlowCase{"AlreadyAsked",
                                  AutostartState::off,
                                  true,
                                  {},
                                  {},
                                  false,
                                  {},
                                  0,
                                  AutostartState::off,
                                  0},
                    LoginFlowCase{"AlreadyEnabled",
                                  AutostartState::on,
                                  false,
                                  {},
                                  {},
                                  false,
                                  {},
                                  0,
                                  AutostartState::on,
                                  0},
                    LoginFlowCase{"NoThanks",
                                  AutostartState::off,
                                  false,
                                  {secondButton},
                                  {},
                                  false,
                                  {loginQuestion()},
                                  0,
                                  AutostartState::off,
                                  0},
                    LoginFlowCase{"Registers",
                                  AutostartState::off,
                                  false,
                                  {firstButton},
                                  {},
                                  false,
                                  {loginQuestion()},
                                  1,
                                  AutostartState::on,
                                  0},
                    LoginFlowCase{
                        "RegisterFails",
                        AutostartState::off,
                        false,
                        {firstButton},
                        "The operation couldn't be completed.",
                        false,
                        {loginQuestion(), registerFailed("The operation couldn't be completed.")},
                        1,
                        AutostartState::off,
                        0},
                    LoginFlowCase{"NeedsApproval",
                                  AutostartState::off,
                                  false,
                                  {firstButton},
                                  {},
                                  true,
                                  {loginQuestion(), approvalNeeded()},
                                  1,
                                  AutostartState::waitingForApproval,
                                  1},
                    // Pending approval is not "enabled": the question still comes.
                    LoginFlowCase{"PendingBefore",
                                  AutostartState::waitingForApproval,
                                  false,
                                  {secondButton},
                                  {},
                                  false,
                                  {loginQuestion()},
                                  0,
                                  AutostartState::waitingForApproval,
                                  0}),
    [](const auto& param) { return param.param.name; });

// The second run finds the key written by the first and stays silent, so two runs give one
// question. The answer declines, so launch at login is still off and cannot be what silences it.
TEST_F(InstallerTest, HomeApplicationsFolderAsksAboutLoginAndNeverOffersTheMove) {
  runFrom("/Users/a/Applications/Quillby.app");
  questions->answer(secondButton);
  installer.runFirstLaunchFlow();
  installer.runFirstLaunchFlow();
  EXPECT_EQ(shown(), std::vector{loginQuestion()});
}

TEST_F(InstallerTest, FailureMessagesSetTheWarningStyle) {
  // The questions leave the style at the platform's default, which is also warning.
  runFrom("/Applications/Quillby.app");
  questions->answer(firstButton);
  autostart->failEnable("no");
  installer.runFirstLaunchFlow();
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[0].style, Question::Style::warning);
  EXPECT_EQ(shown()[1].style, Question::Style::warning);
}

// First launch elsewhere: the move question

struct MoveTextCase {
  // The informative text is the part of the question under test; the title, the buttons and the
  // box come from moveQuestion().
  std::string path;
  bool readOnly;
  std::string informative;
};

class MoveQuestionText : public InstallerTest, public testing::WithParamInterface<MoveTextCase> {};

TEST_P(MoveQuestionText, NamesWhereTheAppRuns) {
  const auto& c = GetParam();
  runFrom(c.path);
  if (c.readOnly) files->setReadOnlyVolume(c.path);
  installer.runFirstLaunchFlow();
  // No answer is scripted, as the wording is settled before anyone answers. The comparison also
  // requires that exactly one question was shown.
  EXPECT_EQ(shown(), std::vector{moveQuestion(c.informative)});
  expectEachQuestionInFront();
}

// The row with the trailing slash must name the same folder as the one without. In std::filesystem
// the parent of /x/Quillby.app/ is /x/Quillby.app, so the slash has to go before the parent is
// taken. The last row is not on a read-only volume: its path alone makes it temporary.
INSTANTIATE_TEST_SUITE_P(
    Places, MoveQuestionText,
    testing::Values(
        MoveTextCase{"/Users/a/Downloads/Quillby.app", false,
                     "It is running from /Users/a/Downloads. Moving it to Applications lets it "
                     "start at login and keeps it off the disk image."},
        MoveTextCase{"/Users/a/Downloads/Quillby.app/", false,
                     "It is running from /Users/a/Downloads. Moving it to Applications lets it "
                     "start at login and keeps it off the disk image."},
        MoveTextCase{"/Volumes/Quillby/Quillby.app", true, fromDiskImage},
        MoveTextCase{"/private/var/folders/x/AppTranslocation/1234/d/Quillby.app", false,
                     fromDiskImage}));

// The button and the box are separate inputs, and each has its own expected effect: the button
// decides the move, the box decides the write.
struct MoveAnswerCase {
  std::string name;
  std::size_t button;
  bool ticked;
  bool expectSkipWritten;
  bool expectMoved;
};

class MoveQuestionAnswer : public InstallerTest,
                           public testing::WithParamInterface<MoveAnswerCase> {};

TEST_P(MoveQuestionAnswer, BoxIsHonouredWhicheverButton) {
  const auto& c = GetParam();
  questions->answer(c.button, c.ticked);
  installer.runFirstLaunchFlow();
  // The opening of the new copy finishes on the main queue. Running the loop before checking makes
  // sure that nothing written or shown at that stage is missed.
  loop->runUntilIdle();

  if (c.expectSkipWritten) {
    EXPECT_THAT(settings->writes(),
                ElementsAre(SimSettings::Write{"skipMoveToInstallFolder", "true"}));
  } else {
    EXPECT_THAT(settings->writes(), IsEmpty());
  }
  EXPECT_EQ(!workspace->opened().empty(), c.expectMoved);
  EXPECT_EQ(files->operations().empty(), !c.expectMoved);
}

// All four combinations of button and box. A tick is stored even when the user accepts the move,
// so a later start from the disk image does not ask again; without a tick nothing is stored for
// either button.
INSTANTIATE_TEST_SUITE_P(
    Answers, MoveQuestionAnswer,
    testing::Values(MoveAnswerCase{"NotNow", secondButton, false, false, false},
                    MoveAnswerCase{"NotNowTicked", secondButton, true, true, false},
                    MoveAnswerCase{"MoveTicked", firstButton, true, true, true},
                    MoveAnswerCase{"Move", firstButton, false, false, true}),
    [](const auto& param) { return param.param.name; });

TEST_F(InstallerTest, SkipKeySilencesTheMoveQuestion) {
  // Seeding is not listed among the writes, so the empty list below shows that the flow itself
  // wrote nothing.
  settings->seed(Installer::skipMoveKey, "true");
  installer.runFirstLaunchFlow();
  EXPECT_THAT(shown(), IsEmpty());
  EXPECT_THAT(settings->writes(), IsEmpty());
}

// Users who ticked "Don't ask again" before the key was renamed are not asked again.
TEST_F(InstallerTest, TheFormerSkipKeyStillSilencesTheMoveQuestion) {
  settings->seed("skipMoveToApplicationsPrompt", "true");
  installer.runFirstLaunchFlow();
  EXPECT_THAT(shown(), IsEmpty());
  EXPECT_THAT(settings->writes(), IsEmpty());

  // The value of the old key counts, not its mere presence: "false" lets the question come. The
  // total is 1 because the run above showed none.
  settings->seed("skipMoveToApplicationsPrompt", "false");
  installer.runFirstLaunchFlow();
  EXPECT_EQ(shown().size(), 1u);
}

// The move itself

TEST_F(InstallerTest, MoveReplacesTheInstalledCopyOpensTheNewOneAndQuits) {
  // A copy already in Applications makes the move start with a trash. Without one, as in the next
  // test, the copy is the first operation.
  files->addFolder("/Applications/Quillby.app");
  // Two applications are running and only the one that shares this application's identifier may be
  // ended. The older copy has to stop, since its bundle is about to be replaced.
  const auto older = runningApps->launch("local.quillby");
  const auto unrelated = runningApps->launch("com.example.other");
  questions->answer(firstButton);

  installer.runFirstLaunchFlow();

  EXPECT_THAT(runningApps->terminated(), ElementsAre(older));
  EXPECT_THAT(runningApps->withIdentifier("com.example.other"), ElementsAre(unrelated));
  EXPECT_THAT(files->operations(),
              ElementsAre(Op::trash("/Applications/Quillby.app"),
                          Op::copy("/Volumes/Quillby/Quillby.app", "/Applications/Quillby.app")));
  // The source stays where it is.
  EXPECT_TRUE(files->exists("/Volumes/Quillby/Quillby.app"));
  EXPECT_TRUE(files->exists("/Applications/Quillby.app/Contents/Info.plist"));
  EXPECT_THAT(workspace->opened(), ElementsAre("/Applications/Quillby.app"));
  // The completion of the open has been posted but the loop has not run, so the application is
  // still up here. Quitting waits until the new copy is known to have opened, as a failure must
  // still be shown.
  EXPECT_EQ(application->terminations(), 0) << "quits only from the main queue";

  loop->runUntilIdle();
  EXPECT_EQ(application->terminations(), 1);
  EXPECT_EQ(shown(), std::vector{moveQuestion(fromDiskImage)});
}

TEST_F(InstallerTest, MoveAlwaysTargetsTheSystemApplicationsFolder) {
  runFrom("/Users/a/Downloads/Build 7/Quillby Beta.app");
  // Without an identifier there is nothing to look up running copies by. The move goes ahead all
  // the same and ends none of them.
  identity->setIdentifier(std::nullopt);
  questions->answer(firstButton);
  installer.runFirstLaunchFlow();
  // The destination keeps the bundle's own name, spaces included, and changes just the folder.
  // That is why the expected path is /Applications/Quillby Beta.app and not a fixed name.
  EXPECT_THAT(files->operations(),
              ElementsAre(Op::copy("/Users/a/Downloads/Build 7/Quillby Beta.app",
                                   "/Applications/Quillby Beta.app")));
  EXPECT_THAT(runningApps->terminated(), IsEmpty());
}

// Each row makes one step of the move fail. The expected operations tell how far the move got
// before it stopped.
struct MoveFailureCase {
  std::string name;
  bool trashFails;
  bool copyFails;
  std::vector<Op> expectedOperations;
};

class MoveFailure : public InstallerTest, public testing::WithParamInterface<MoveFailureCase> {};

TEST_P(MoveFailure, ShowsTheErrorAndKeepsRunning) {
  const auto& c = GetParam();
  files->addFolder("/Applications/Quillby.app");
  if (c.trashFails) files->failTrash("/Applications/Quillby.app", "Permission denied.");
  if (c.copyFails) files->failCopy("/Applications/Quillby.app", "Permission denied.");
  // The box is ticked on purpose: the write it causes lets the test tell the box's effect from the
  // failure's.
  questions->answer(firstButton, true);

  installer.runFirstLaunchFlow();
  loop->runUntilIdle();

  // The parentheses around the vector are needed because the macro would take the comma between
  // its elements as one between its own arguments.
  EXPECT_EQ(shown(), (std::vector{moveQuestion(fromDiskImage), moveFailed("Permission denied.")}));
  EXPECT_EQ(shown()[1].style, Question::Style::warning);
  expectEachQuestionInFront();
  EXPECT_EQ(files->operations(), c.expectedOperations);
  EXPECT_THAT(workspace->opened(), IsEmpty());
  EXPECT_EQ(application->terminations(), 0);
  // The failure does not touch the key; only the ticked box wrote it.
  EXPECT_THAT(settings->writes(),
              ElementsAre(SimSettings::Write{"skipMoveToInstallFolder", "true"}));
}

// A failed operation is not listed. When the trash fails the list is empty, so no copy was made
// over the installed bundle. When the copy fails the trash has already happened and stays the only
// entry.
INSTANTIATE_TEST_SUITE_P(
    Steps, MoveFailure,
    testing::Values(MoveFailureCase{"TrashFails", true, false, {}},
                    MoveFailureCase{
                        "CopyFails", false, true, {Op::trash("/Applications/Quillby.app")}}),
    [](const auto& param) { return param.param.name; });

TEST_F(InstallerTest, BundleNameThatWouldLeaveApplicationsIsRefused) {
  // These paths end in no usable folder name. Appended to the destination, ".." would give
  // /Applications/.., which is the root folder, and "/" has no last component at all. The refusal
  // comes before anything is trashed, copied, opened or ended.
  for (const std::string path : {"/Users/a/Downloads/..", "/Users/a/Downloads/.", "/"}) {
    SCOPED_TRACE(path);
    identity->setPath(path);
    questions->answer(firstButton);
    // Questions pile up over the rounds. Each round adds the move question and the refusal, so the
    // count goes from 0 to 2, 4 and 6.
    const auto before = shown().size();
    installer.runFirstLaunchFlow();
    ASSERT_EQ(shown().size(), before + 2);
    EXPECT_EQ(shown().back(), moveFailed("The app's folder name cannot be used in Applications."));
  }
  EXPECT_THAT(files->operations(), IsEmpty());
  EXPECT_THAT(workspace->opened(), IsEmpty());
  EXPECT_THAT(runningApps->terminated(), IsEmpty());
}

TEST_F(InstallerTest, ABundleThatAlreadyIsTheDestinationIsNeverTrashed) {
  files->addFolder("/Applications/Quillby.app");
  // The two steps up from /Users/a lead to the root, so this spelling means
  // /Applications/Quillby.app. As text it is not in an Applications folder, and the move is
  // therefore offered. Comparing the resolved source and destination stops it; otherwise clearing
  // the destination would trash the very bundle that is to be copied.
  identity->setPath("/Users/a/../../Applications/Quillby.app");
  questions->answer(firstButton);
  installer.runFirstLaunchFlow();
  ASSERT_EQ(shown().size(), 2U);
  EXPECT_EQ(shown().back(), moveFailed("This copy already runs from the Applications folder."));
  EXPECT_THAT(files->operations(), IsEmpty());
  EXPECT_TRUE(files->exists("/Applications/Quillby.app"));
  EXPECT_THAT(workspace->opened(), IsEmpty());
}

TEST_F(InstallerTest, OpenFailureIsShownFromTheMainQueueAndTheAppKeepsRunning) {
  workspace->failOpen("The application cannot be opened.");
  questions->answer(firstButton);
  installer.runFirstLaunchFlow();
  // The copy is done and the open has failed, but its result waits in the queue. Until the loop
  // runs, the user has seen only the move question.
  EXPECT_EQ(shown().size(), 1u);

  loop->runUntilIdle();
  EXPECT_EQ(shown(),
            (std::vector{moveQuestion(fromDiskImage), plain("Moved, but could not open the app",
                                                            "The application cannot be opened.")}));
  expectEachQuestionInFront();
  // Nothing else would be running if this copy quit after a failed open, so it stays.
  EXPECT_EQ(application->terminations(), 0);
}

TEST_F(InstallerTest, OpenCompletionFromAnotherThreadActsOnlyOnTheMainQueue) {
  workspace->setDelivery(SimWorkspace::Delivery::onOtherThread);
  workspace->failOpen("Launch failed.");
  questions->answer(firstButton);

  installer.runFirstLaunchFlow();
  // Waits, with a limit, until the other thread has posted its result. Joining the delivery
  // threads next means that none of them is still at work when the test reads the recorded state.
  ASSERT_TRUE(loop->waitForWork(10));
  workspace->joinDeliveries();
  EXPECT_EQ(shown().size(), 1u) << "nothing shown from the completion's own thread";
  ASSERT_EQ(mainQueue->threads().size(), 1u);
  // Proves that the completion really came from another thread; delivered on this one, the checks
  // on showing would say little.
  EXPECT_NE(mainQueue->threads()[0], std::this_thread::get_id());

  // Exactly one piece of work is posted for the completion, and running it is what shows the
  // message.
  EXPECT_EQ(loop->runUntilIdle(), 1u);
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[1], plain("Moved, but could not open the app", "Launch failed."));
}

// Uninstall

TEST_F(InstallerTest, TemporaryCopiesOnlyRefuse) {
  for (const std::string path : {"/Volumes/Quillby/Quillby.app",
                                 "/private/var/folders/x/AppTranslocation/1/d/Quillby.app"}) {
    SCOPED_TRACE(path);
    runFrom(path);
    // An accepting answer is queued although the refusal offers no choice. Should the confirmation
    // appear by mistake, it would be accepted, and the checks below on the login item, the
    // settings and the Trash would notice.
    questions->answer(firstButton);
    installer.uninstall();
    loop->runUntilIdle();
    EXPECT_EQ(shown().back(), uninstallRefusal());
    EXPECT_EQ(shown().back().style, Question::Style::warning);
  }
  // Two paths with one refusal each: no confirmation came before either.
  EXPECT_EQ(shown().size(), 2u);
  expectEachQuestionInFront();
  EXPECT_EQ(autostart->disableCalls(), 0);
  EXPECT_EQ(settings->clears(), 0);
  EXPECT_THAT(workspace->trashed(), IsEmpty());
}

TEST_F(InstallerTest, CancelChangesNothing) {
  runFrom("/Applications/Quillby.app");
  autostart->setState(AutostartState::on);
  // The seeded key gives the settings something to lose, so the checks below can tell a cleared
  // store from an untouched one.
  settings->seed(Installer::askedLoginKey, "true");
  questions->answer(secondButton);

  installer.uninstall();
  loop->runUntilIdle();

  EXPECT_EQ(shown(), std::vector{uninstallConfirmation()});
  EXPECT_EQ(autostart->state(), AutostartState::on);
  EXPECT_EQ(autostart->disableCalls(), 0);
  EXPECT_EQ(settings->get(Installer::askedLoginKey), "true");
  EXPECT_EQ(settings->clears(), 0);
  EXPECT_THAT(workspace->trashed(), IsEmpty());
  EXPECT_EQ(application->terminations(), 0);
}

// Uninstall chosen in the moment before the first launch's questions (the menu opened at once):
// the settings are gone, and nothing asks anew what they held while the copy leaves.
TEST_F(InstallerTest, AnUninstallBeforeTheFirstLaunchFlowLeavesNoQuestionBehind) {
  runFrom("/Applications/Quillby.app");
  settings->seed(Installer::askedLoginKey, "true");
  questions->answer(firstButton);
  // Holding the completion keeps the uninstall under way while the first-launch flow runs. The
  // seeded key has been cleared by then and can no longer silence the login question, so the
  // installer itself has to remember that it is uninstalling.
  workspace->setDelivery(SimWorkspace::Delivery::held);

  installer.uninstall();
  installer.runFirstLaunchFlow();
  workspace->deliverHeld();
  loop->runUntilIdle();

  EXPECT_EQ(shown(), std::vector{uninstallConfirmation()});
  EXPECT_EQ(autostart->enableCalls(), 0);
  EXPECT_EQ(application->terminations(), 1);
}

// A missing identifier and a failing login service are the two things that might hinder an
// uninstall. Neither may stop it, so the rows need no expected results of their own.
struct UninstallCase {
  std::string path;
  std::optional<std::string> identifier;
  std::optional<std::string> disableError;
};

class UninstallConfirmed : public InstallerTest,
                           public testing::WithParamInterface<UninstallCase> {};

TEST_P(UninstallConfirmed, LoginItemOffPreferencesGoneBundleTrashedThenQuits) {
  const auto& c = GetParam();
  runFrom(c.path);
  identity->setIdentifier(c.identifier);
  autostart->setState(AutostartState::on);
  autostart->failDisable(c.disableError);
  settings->seed(Installer::askedLoginKey, "true");
  questions->answer(firstButton);
  // The Trash is asked last, once the login item and the preferences are dealt with.
  workspace->setDelivery(SimWorkspace::Delivery::held);

  installer.uninstall();

  // One question in all, also in the row where switching off the login item fails: that error is
  // passed over and the uninstall goes on.
  EXPECT_EQ(shown(), std::vector{uninstallConfirmation()});
  EXPECT_EQ(autostart->disableCalls(), 1);
  // Whatever the platform calls this application, its own settings go.
  EXPECT_EQ(settings->clears(), 1);
  EXPECT_EQ(settings->get(Installer::askedLoginKey), std::nullopt);
  EXPECT_THAT(workspace->trashed(), ElementsAre(c.path));
  // The bundle has been handed to the Trash, but no result is back, so there is nothing for the
  // loop to run. Quitting now would leave no one to report a failure.
  loop->runUntilIdle();
  EXPECT_EQ(application->terminations(), 0) << "waits for the Trash";

  workspace->deliverHeld();
  loop->runUntilIdle();
  EXPECT_EQ(application->terminations(), 1);
  EXPECT_EQ(shown().size(), 1u);
}

// The second row is a copy outside the Applications folders: it can be uninstalled too, as only
// temporary copies are refused.
INSTANTIATE_TEST_SUITE_P(
    Places, UninstallConfirmed,
    testing::Values(UninstallCase{"/Applications/Quillby.app", "local.quillby", std::nullopt},
                    UninstallCase{"/Users/a/Downloads/Quillby.app", "local.quillby", std::nullopt},
                    UninstallCase{"/Applications/Quillby.app", std::nullopt, std::nullopt},
                    UninstallCase{"/Applications/Quillby.app", "local.quillby",
                                  "Unregister failed."}));

TEST_F(InstallerTest, TrashFailureNamesTheBundlePathAndKeepsRunning) {
  runFrom("/Applications/Quillby.app");
  autostart->setState(AutostartState::on);
  workspace->failMoveToTrash("The file couldn't be moved.");
  workspace->setDelivery(SimWorkspace::Delivery::onOtherThread);
  questions->answer(firstButton);

  installer.uninstall();
  ASSERT_TRUE(loop->waitForWork(10));
  workspace->joinDeliveries();
  EXPECT_EQ(shown().size(), 1u) << "nothing shown from the completion's own thread";
  // The failure is known to the other thread but not yet handled. The application neither quits
  // nor shows anything until the loop runs below.
  EXPECT_EQ(application->terminations(), 0);
  ASSERT_EQ(mainQueue->threads().size(), 1u);
  EXPECT_NE(mainQueue->threads()[0], std::this_thread::get_id());
  loop->runUntilIdle();

  EXPECT_EQ(shown(), (std::vector{uninstallConfirmation(),
                                  plain("Could not move the app to the Trash",
                                        "The file couldn't be moved.\n\nThe login item is off. "
                                        "Delete it by hand: /Applications/Quillby.app")}));
  expectEachQuestionInFront();
  EXPECT_EQ(application->terminations(), 0);
  // The steps taken before the Trash are not undone: the login item stays off and the settings
  // stay cleared. The message says so for the login item and names the full path, which the user
  // needs to finish by hand.
  EXPECT_EQ(autostart->state(), AutostartState::off);
  EXPECT_EQ(settings->clears(), 1);
}

TEST_F(InstallerTest, AfterUninstallBothQuestionsComeAgain) {
  runFrom("/Applications/Quillby.app");
  settings->seed(Installer::askedLoginKey, "true");
  // Both keys are seeded, one for each question, so that clearing the store has to bring both
  // back.
  settings->seed(Installer::skipMoveKey, "true");
  questions->answer(firstButton);
  installer.uninstall();
  loop->runUntilIdle();
  EXPECT_EQ(settings->get(Installer::askedLoginKey), std::nullopt);
  EXPECT_EQ(settings->get(Installer::skipMoveKey), std::nullopt);

  // Installed afresh: a process of its own.
  Installer fresh{platform(rules), mainQueue};
  fresh.runFirstLaunchFlow();
  runFrom("/Users/a/Downloads/Quillby.app");
  fresh.runFirstLaunchFlow();
  // The uninstall confirmation, the login question from Applications and the move question from
  // Downloads make three. A new Installer is needed because the one that uninstalled asks nothing
  // more.
  ASSERT_EQ(shown().size(), 3u);
  EXPECT_EQ(shown()[1], loginQuestion());
  EXPECT_EQ(shown()[2].title, "Move Quillby to Applications?");
}

// Another platform's rules: the flows take every place, folder and word from them.

// Installed copies live in the user's ~/.local/bin; a copy under /tmp is temporary.
class HomeBinRules : public InstallRules {
 public:
  Place classify(const std::filesystem::path& copy, const std::filesystem::path& home,
                 bool) const override {
    // Tested before /tmp, so a home folder that itself lies under /tmp still has an installed
    // copy. The unnamed third argument plays no part: here the path alone decides.
    if (copy.parent_path() == installFolder(home)) return Place::installed;
    // The slash after tmp belongs to the test. A path such as /tmpfiles/quillby does not start
    // with it and counts as elsewhere.
    return copy.string().starts_with("/tmp/") ? Place::temporary : Place::elsewhere;
  }
  std::filesystem::path installFolder(const std::filesystem::path& home) const override {
    return home / ".local/bin";
  }
  // An installed copy comes with a menu entry that names it, and an icon.
  std::vector<Companion> companions(const std::filesystem::path& copy,
                                    const std::filesystem::path& home) const override {
    // Companions belong to the installed copy alone. Returning none for other copies is what keeps
    // the uninstall of a build folder from trashing the menu entry of the installed one.
    if (copy.parent_path() != installFolder(home)) return {};
    std::vector<Companion> companions;
    // Pushed first, so it is also handled first, before the entry and the icon. It has a source
    // path and empty text, meaning that it is copied; the other two have text and no source,
    // meaning that they are written.
    if (!helper_.empty()) companions.push_back({installFolder(home) / "quillby-tray", {}, helper_});
    companions.push_back(
        {home / ".local/share/applications/quillby.desktop", "Exec=" + copy.string()});
    companions.push_back({home / ".local/share/icons/quillby.svg", "<svg/>"});
    return companions;
  }
  // A second program of the copy's, copied from there beside it.
  void withHelper(std::filesystem::path helper) { helper_ = std::move(helper); }
  const Words& words() const override { return words_; }
  // For a platform that asks no one's approval.
  void withoutApproval() { words_.approval.reset(); }

 private:
  std::filesystem::path helper_;
  // Every text differs from the macOS one, so a phrase left fixed in a flow would show up in a
  // comparison. The %s in the last hint is replaced by the path that could not be removed. The
  // approval is optional, and without it no approval message is shown.
  Words words_{
      .temporaryPlace = "a temporary folder",
      .moveTitle = "Install Quillby for you?",
      .moveReason = "Installed, it can start at login.",
      .moveButton = "Install",
      .declineButton = "Later",
      .dontAskAgain = "Never ask",
      .moveFailedHint = "Copy it to ~/.local/bin yourself.",
      .unusableName = "Unusable name.",
      .alreadyInstalled = "Already installed.",
      .loginReason = "The battery then stays in your panel.",
      .approval = Words::Approval{"Approval needed", "Approve it in the session settings."},
      .uninstallRefusalTitle = "Install it first",
      .uninstallRefusalText = "A temporary copy cannot remove itself.",
      .uninstallTitle = "Remove Quillby?",
      .uninstallText = "It will stop starting at login and be removed.",
      .trashFailedTitle = "Could not remove the app",
      .trashFailedHint = "Remove it by hand: %s"};
};

class AnotherPlatformsRules : public InstallerTest {
 protected:
  // Runs after the member other has been built, so the installer has to ask for the home folder
  // when a flow runs. If it kept the home from its construction, it would look for
  // /Users/a/.local/bin.
  AnotherPlatformsRules() { files->setHome("/home/u"); }

  // The place and the reason are fitted into a sentence that the flow supplies: for "a temporary
  // folder" the text starts with "It is running from a temporary folder."
  Question install(const std::string& where) {
    return {.title = "Install Quillby for you?",
            .text = "It is running from " + where + ". Installed, it can start at login.",
            .buttons = {"Install", "Later"},
            .dontAskAgainLabel = "Never ask"};
  }

  // The rules supply only the first sentence of the text. The title, the sentence about the menu
  // and both buttons are the same as in loginQuestion().
  static Question loginQuestionInTheirWords() {
    return {
        .title = "Start Quillby when you log in?",
        .text = "The battery then stays in your panel. You can change this later from the menu.",
        .buttons = {"Start at Login", "No Thanks"}};
  }

  // Shares the simulations and the queue with the fixture's installer, which still follows the
  // macOS rules. Tests in this group must therefore call this one.
  Installer other{platform(std::make_shared<HomeBinRules>()), mainQueue};
  const std::filesystem::path entry = "/home/u/.local/share/applications/quillby.desktop";
  const std::filesystem::path icon = "/home/u/.local/share/icons/quillby.svg";
};

TEST_F(AnotherPlatformsRules, LaunchAtLoginIsOfferedInTheirWordsAndNeedsNoApproval) {
  runFrom("/home/u/.local/bin/quillby");
  questions->answer(firstButton);
  // Even should their service report it, rules without approval words show no approval message.
  autostart->enableNeedsApproval(true);
  // A separate set of rules, since dropping the approval words changes the object. The rules used
  // by other keep theirs.
  auto theirs = std::make_shared<HomeBinRules>();
  theirs->withoutApproval();
  Installer withoutApproval{platform(theirs), mainQueue};

  withoutApproval.runFirstLaunchFlow();

  EXPECT_EQ(shown(), std::vector{loginQuestionInTheirWords()});
}

TEST_F(AnotherPlatformsRules, MoveGoesToTheirInstallFolderInTheirWordsWithWhatBelongsToIt) {
  runFrom("/home/u/Downloads/quillby");
  questions->answer(firstButton);

  other.runFirstLaunchFlow();

  EXPECT_EQ(shown(), std::vector{install("/home/u/Downloads")});
  // The copy comes first, then its companions in the order in which the rules list them. Opening
  // follows once all of them are in place.
  EXPECT_THAT(files->operations(),
              ElementsAre(Op::copy("/home/u/Downloads/quillby", "/home/u/.local/bin/quillby"),
                          Op::write(entry), Op::write(icon)));
  // The entry names the new place, not Downloads: the rules are asked for the companions of the
  // destination. Asked about the source, HomeBinRules would return none.
  EXPECT_EQ(files->readFile(entry), "Exec=/home/u/.local/bin/quillby");
  EXPECT_EQ(files->readFile(icon), "<svg/>");
  EXPECT_THAT(workspace->opened(), ElementsAre("/home/u/.local/bin/quillby"));
}

TEST_F(AnotherPlatformsRules, AProgramThatBelongsToTheCopyIsCopiedBesideItAndGoesWithIt) {
  const std::filesystem::path helper = "/home/u/.local/bin/quillby-tray";
  auto helperRules = std::make_shared<HomeBinRules>();
  // The source lies beside the downloaded copy, and the target beside the installed one. The two
  // files below hold different text, so the test can tell which of them ends up there.
  helperRules->withHelper("/home/u/Downloads/quillby-tray");
  Installer withHelper{platform(helperRules), mainQueue};
  files->addFile("/home/u/Downloads/quillby-tray", "tray");
  files->addFile(helper, "older tray");  // an older copy's
  runFrom("/home/u/Downloads/quillby");
  questions->answer(firstButton);

  withHelper.runFirstLaunchFlow();

  // The older helper is trashed just before the new one is copied, as with the application itself.
  // The entry and the icon have no older version here, so they are simply written.
  EXPECT_THAT(files->operations(),
              ElementsAre(Op::copy("/home/u/Downloads/quillby", "/home/u/.local/bin/quillby"),
                          Op::trash(helper), Op::copy("/home/u/Downloads/quillby-tray", helper),
                          Op::write(entry), Op::write(icon)));
  EXPECT_EQ(files->readFile(helper), "tray");
  EXPECT_THAT(workspace->opened(), ElementsAre("/home/u/.local/bin/quillby"));

  // Uninstalling the installed copy takes it along, after the copy itself.
  runFrom("/home/u/.local/bin/quillby");
  questions->answer(firstButton);
  withHelper.uninstall();
  loop->runUntilIdle();
  // The copy goes through the workspace's Trash, whose result comes later, and the helper through
  // the file system once that result has arrived. This list therefore holds one path, and the
  // helper's removal is checked by its absence.
  EXPECT_THAT(workspace->trashed(), ElementsAre("/home/u/.local/bin/quillby"));
  EXPECT_FALSE(files->exists(helper));
}

TEST_F(AnotherPlatformsRules, AMoveThatCannotWriteWhatBelongsToTheCopyFailsAndOpensNothing) {
  runFrom("/home/u/Downloads/quillby");
  // The icon is the last companion, so the copy and the entry are already in place when this
  // fails. The move still counts as failed as a whole.
  files->failWrite(icon, "/home/u/.local/share/icons/quillby.svg: No space left on device");
  questions->answer(firstButton);

  other.runFirstLaunchFlow();

  EXPECT_EQ(shown(), (std::vector{install("/home/u/Downloads"),
                                  plain("Could not move the app",
                                        "/home/u/.local/share/icons/quillby.svg: No space left on "
                                        "device\n\nCopy it to ~/.local/bin yourself.")}));
  EXPECT_THAT(workspace->opened(), IsEmpty());
  EXPECT_EQ(application->terminations(), 0);
}

TEST_F(AnotherPlatformsRules, UninstallTrashesWhatBelongsToTheCopyAfterTheCopy) {
  runFrom("/home/u/.local/bin/quillby");
  files->addFile(entry, "Exec=/home/u/.local/bin/quillby");  // the icon was removed by hand
  questions->answer(firstButton);

  other.uninstall();
  loop->runUntilIdle();

  EXPECT_THAT(workspace->trashed(), ElementsAre("/home/u/.local/bin/quillby"));
  // The missing icon is passed over without an error, so the uninstall completes and the
  // application quits. Only what exists is trashed.
  EXPECT_THAT(files->operations(), ElementsAre(Op::trash(entry)));
  EXPECT_EQ(application->terminations(), 1);
}

TEST_F(AnotherPlatformsRules, UninstallOfACopyElsewhereLeavesTheInstalledCopysEntry) {
  // This copy is neither installed nor temporary. It may be uninstalled, but the entry starts the
  // copy in ~/.local/bin, which stays.
  runFrom("/home/u/src/build/quillby");
  files->addFile(entry, "Exec=/home/u/.local/bin/quillby");
  questions->answer(firstButton);

  other.uninstall();
  loop->runUntilIdle();

  EXPECT_THAT(workspace->trashed(), ElementsAre("/home/u/src/build/quillby"));
  EXPECT_THAT(files->operations(), IsEmpty());
  EXPECT_EQ(application->terminations(), 1);
}

TEST_F(AnotherPlatformsRules, AnEntryThatStaysIsNamedAndTheAppKeepsRunning) {
  runFrom("/home/u/.local/bin/quillby");
  files->addFile(entry, "Exec=/home/u/.local/bin/quillby");
  files->failTrash(entry, "Permission denied");
  questions->answer(firstButton);

  other.uninstall();
  loop->runUntilIdle();

  ASSERT_EQ(shown().size(), 2U);
  // The hint names the entry and not the application, because the entry is what remains to be
  // removed. The copy itself was trashed without trouble.
  EXPECT_EQ(shown()[1], plain("Could not remove the app",
                              "Permission denied\n\nRemove it by hand: " + entry.string()));
  EXPECT_EQ(application->terminations(), 0);
}

TEST_F(AnotherPlatformsRules, TheirInstalledCopyIsNeverTrashedToMakeRoomForItself) {
  files->addFolder("/home/u/.local/bin/quillby");
  // Resolved, this is the installed copy, but its parent folder is spelled differently from the
  // install folder, so the rules call it elsewhere. The question repeats the path as given, dots
  // included; the comparison with the destination is what prevents the move.
  identity->setPath("/home/u/Downloads/../.local/bin/quillby");
  questions->answer(firstButton);

  other.runFirstLaunchFlow();

  EXPECT_EQ(shown(),
            (std::vector{install("/home/u/Downloads/../.local/bin"),
                         plain("Could not move the app",
                               "Already installed.\n\nCopy it to ~/.local/bin yourself.")}));
  EXPECT_THAT(files->operations(), IsEmpty());
  EXPECT_TRUE(files->exists("/home/u/.local/bin/quillby"));
}

TEST_F(AnotherPlatformsRules, TemporaryCopyIsNamedAndRefusesToUninstallInTheirWords) {
  runFrom("/tmp/q/quillby");
  other.runFirstLaunchFlow();
  other.uninstall();
  // Both texts appear without running the loop: a temporary copy is refused at once, before any
  // step that would report back later.
  EXPECT_EQ(shown(),
            (std::vector{install("a temporary folder"),
                         plain("Install it first", "A temporary copy cannot remove itself.")}));
  EXPECT_THAT(workspace->trashed(), IsEmpty());
}

TEST_F(AnotherPlatformsRules, ApprovalAndUninstallQuestionsUseTheirWords) {
  runFrom("/home/u/.local/bin/quillby");
  autostart->enableNeedsApproval(true);
  workspace->failMoveToTrash("Busy.");
  // One answer for each dialog up to the confirmation: the login question, the approval message
  // and the uninstall question. The final failure message needs none.
  questions->answer(firstButton);
  questions->answer(firstButton);
  questions->answer(firstButton);

  other.runFirstLaunchFlow();
  other.uninstall();
  loop->runUntilIdle();

  // The hint has its %s filled with the path of the copy, since here the copy itself could not be
  // trashed. The buttons of the confirmation are the same as under the macOS rules, as the rules
  // do not supply them.
  EXPECT_EQ(shown(),
            (std::vector{loginQuestionInTheirWords(),
                         plain("Approval needed", "Approve it in the session settings."),
                         Question{.title = "Remove Quillby?",
                                  .text = "It will stop starting at login and be removed.",
                                  .buttons = {"Uninstall", "Cancel"}},
                         plain("Could not remove the app",
                               "Busy.\n\nRemove it by hand: /home/u/.local/bin/quillby")}));
}

}  // namespace
}  // namespace quillby
