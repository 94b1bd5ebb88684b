/*
 * Makes throwaway folders, headless runtimes and prepared file-system states for tests, and
 * inspects what was left behind. A `HeadlessApp` ties these together: its two `TempDir` folders
 * are handed to the runtime as documents and temporary folders, and they vanish with it. The file
 * helpers then seed or read those folders, usually before the code under test starts. The rest
 * sets up conditions that are hard to meet by chance, such as a full disk, a refused port or a
 * recording cut short, using plain POSIX calls and a child process.
 */
#include "support/test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/audio/WavWriter.h"

namespace testsupport {

TempDir::TempDir() {
    std::string base = std::filesystem::temp_directory_path().string() + "/fablorin-test-XXXXXX";
    // `mkdtemp` writes the chosen name over the X characters in place, so it needs a writable,
    // null-terminated copy.
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    path_ = ::mkdtemp(buf.data()) ? buf.data() : base;
}

TempDir::~TempDir() {
    // With an error code a failed removal is dropped instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

HeadlessApp::HeadlessApp(const std::string& resourceDir) {
    engine::RuntimeOptions o;
    o.headless = true;
    o.resourceDir = resourceDir;
    // The folders are declared before `rt`, so they exist by now, and the runtime is destroyed
    // before they are removed.
    o.documentsDir = docs.path();
    o.temporaryDir = temp.path();
    rt = std::make_unique<engine::Runtime>(o);
}

engine::RuntimeOptions windowOptions(const TempDir& docs, const TempDir& temp, int w, int h) {
    engine::RuntimeOptions o;
    o.headless = false;
    o.windowWidth = w;
    o.windowHeight = h;
    o.documentsDir = docs.path();
    o.temporaryDir = temp.path();
    return o;
}

long framesRunSleeping(engine::Runtime& rt, double ms) {
    // The small margin absorbs rounding in the summed clock: at 999.9999999 of 1000 ms the loop
    // ends instead of running one frame more.
    const double until = rt.now() + ms - 1e-6;
    long run = 0;
    while (rt.now() < until) {
        rt.frame();
        ++run;
        rt.skipQuietFrames(rt.quietFrames());
    }
    return run;
}

void writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

void writeFirstContent(const std::string& documentsDir) {
    namespace fs = std::filesystem;
    // Only absent files are written, so content a test placed earlier is kept.
    for (const char* name : {"images/p1_pagein.png", "effect/backgroundMusic_main.mp3"})
        if (!fs::exists(documentsDir + "/" + name)) writeFile(documentsDir + "/" + name, "placeholder");
    std::error_code ec;
    // `is_empty` returns false and sets `ec` when the folder is missing, so the second half of the
    // test covers that case; a folder that already holds something is left alone.
    if (fs::is_empty(documentsDir + "/text_data", ec) || ec) fs::create_directories(documentsDir + "/text_data/qm_r_b40");
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::function<std::uint64_t(const std::string&)> smallDisk(std::uint64_t capacity) {
    return [capacity](const std::string& folder) {
        std::uint64_t used = 0;
        std::error_code ec;
        // Only files directly in the folder count, not those in subfolders. A folder that cannot
        // be opened gives an empty loop, so the whole capacity is reported free.
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (e.is_regular_file(ec)) used += e.file_size(ec);
        // Guards the unsigned subtraction: with capacity 1000 and 1200 bytes used it reports 0,
        // not a huge number.
        return used < capacity ? capacity - used : 0;
    };
}

// Binding with port 0 lets the system pick a free port; `getsockname` reads which one it was, and
// closing the socket leaves that port without a listener.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

bool openDefaultAcl(const std::string& dir) {
    return std::system(("setfacl -d -m o::rwx,g::rwx,m::rwx '" + dir + "' 2>/dev/null").c_str()) == 0;
}

std::vector<std::string> writableByOthersBelow(const std::string& root, int* seen) {
    std::vector<std::string> open;
    int count = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::recursive_directory_iterator();
         it.increment(ec)) {
        struct stat st;
        // `lstat` does not follow symbolic links, so a link is judged by its own mode. Entries
        // that cannot be read are skipped and not counted.
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        ++count;
        // 022 is the write bit of group and of others: 0664 is listed as "664", while 0644 is not.
        if (st.st_mode & 022) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 0777));
            open.push_back(it->path().string() + " " + mode);
        }
    }
    if (seen) *seen = count;
    return open;
}

std::string recordingLeftByAKill(const std::string& path, std::uint64_t frames, int sampleRate) {
    const pid_t child = ::fork();
    if (child == 0) {
        engine::WavWriter w;
        const bool ok = w.open(path, sampleRate).ok() && (frames == 0 || w.appendSilence(frames));
        ::_exit(ok ? 0 : 1);  // no destructor: the temp stays as a kill leaves it
    }
    int status = 0;
    // Waiting for the child first means the writer is gone before its temp is looked for; an empty
    // string tells the test that the set-up failed.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    const std::filesystem::path target(path);
    // The child's process id is part of the temp's name, and the closing dot keeps id 12 from
    // matching a temp of id 123.
    const std::string prefix = target.filename().string() + ".rec" + std::to_string(child) + ".";
    for (const auto& e : std::filesystem::directory_iterator(target.parent_path()))
        if (e.path().filename().string().rfind(prefix, 0) == 0) return e.path().filename().string();
    return "";
}

}  // namespace testsupport
