#pragma once

#include <string>
#include <vector>

#include "ports/host_check.h"
#include "text/language.h"

// `quillby doctor`'s output: the host's checks in their order, as lines for a person or one JSON
// object, and the exit status.
namespace quillby::DoctorReport {

enum ExitStatus : int { ready = 0, notReady = 1 };

// 0 when every check that reading the battery needs passed, 1 otherwise. Warnings never fail.
int exitStatus(const std::vector<HostCheck>& checks);
// A line per check: its verdict, title and summary; then its details and fix, indented.
std::string text(const std::vector<HostCheck>& checks, const Language& language = {});
// {"ready":true,"checks":[{"name":...,"title":...,"verdict":"ok"|"warning"|"failed",
// "summary":...,"details":[...],"fix":null|"...","needed":true}, ...]}, one line.
std::string json(const std::vector<HostCheck>& checks);

}  // namespace quillby::DoctorReport
