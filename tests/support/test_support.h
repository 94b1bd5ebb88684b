// Shared helpers for tests: temporary folders and a headless runtime.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Runtime.h"

namespace testsupport {

// A fresh folder removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A headless runtime with its own documents and temporary folders.
struct HeadlessApp {
    TempDir docs, temp;
    std::unique_ptr<engine::Runtime> rt;
    explicit HeadlessApp(const std::string& resourceDir = FABLORIN_RESOURCE_DIR);
    engine::Runtime& operator*() { return *rt; }
    engine::Runtime* operator->() { return rt.get(); }
};

// A window runtime's options (w x h) over these documents and temporary folders.
engine::RuntimeOptions windowOptions(const TempDir& docs, const TempDir& temp, int w, int h);

// Runs ms of frames as the window loop does, counting the quiet frames after a
// still one without running them; returns how many frames ran.
long framesRunSleeping(engine::Runtime& rt, double ms);

// Writes a file, making its folders.
void writeFile(const std::string& path, const std::string& content);
// The whole content's own files as an earlier first launch left them, where none is there yet: the
// home picture and music (placeholders that decode to nothing, as when missing) and a text data
// folder. Without the home picture a start on settings that say installed fetches the content again.
void writeFirstContent(const std::string& documentsDir);
std::string readFile(const std::string& path);

// A free-space probe of a disk of capacity bytes that holds just the files of
// the folder asked about: what a transfer writes there fills it.
std::function<std::uint64_t(const std::string& folder)> smallDisk(std::uint64_t capacity);

// What a recording killed after frames frames of silence leaves beside path: its
// temp, with the header of an empty file, under the name of a writer now gone (a
// child process that wrote it and ended without finishing). Returns the temp's name.
std::string recordingLeftByAKill(const std::string& path, std::uint64_t frames, int sampleRate = 22050);

// A loopback port nobody listens on.
int closedPort();

// Gives dir a default ACL that lets group and others write what is made in it (the umask is
// then not applied); false without setfacl or ACLs on its file system.
bool openDefaultAcl(const std::string& dir);
// What is below root (not root itself) that group or others may write, each with its mode;
// *seen counts what was looked at.
std::vector<std::string> writableByOthersBelow(const std::string& root, int* seen = nullptr);

}  // namespace testsupport
