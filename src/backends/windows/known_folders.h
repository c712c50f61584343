#pragma once

#include <filesystem>

// Where Windows keeps a user's and a program's things.
namespace quillby::KnownFolders {

// The user's local application data (%LOCALAPPDATA%, C:\Users\NAME\AppData\Local), as the system
// knows it; the variable where the system gives none, empty where neither is there.
std::filesystem::path localAppData();
// Quillby's own folder there: the battery history and the log.
std::filesystem::path quillbyData();
// This program's executable, as the system started it.
std::filesystem::path runningExecutable();

}  // namespace quillby::KnownFolders
