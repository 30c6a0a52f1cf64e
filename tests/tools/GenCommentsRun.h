#pragma once
// Test helper: runs the built telvo-gen-comments in a scratch folder of its own.

#include <string>

struct ToolResult {
    int exitCode = -1;
    std::string stderrText;
};

// A fresh empty folder under the test temp folder, removed with the object.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

  private:
    std::string m_path;
};

// arguments are passed through the shell as written; stderr is captured.
ToolResult RunGenComments(const std::string& arguments, const ScratchFolder& scratch);

bool FileExists(const std::string& path);
