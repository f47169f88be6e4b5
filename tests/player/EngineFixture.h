// What the engine tests share: the test media served over loopback under a
// made-up host that VELMO_CONNECT_TO sends to the fixture server, and a
// wait that turns the event loop.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "loopback/RawHttpServer.h"
#include "support/ScopedEnv.h"

namespace velmo::player::test {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Turns the event loop until pred holds or the time is up.
inline bool WaitFor(const std::function<bool()>& pred, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Turns the event loop for a while.
inline void Spin(int ms) {
    WaitFor([] { return false; }, ms);
}

// A FIFO in a fresh folder, which shows any reader that opens it: the
// local file a hostile address or document tries to make the player read.
class LocalFifo {
public:
    LocalFifo() {
        char tmpl[] = "/tmp/velmo-fifo-XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/secret.ts";  // an extension FFmpeg would take as a segment
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
    }
    ~LocalFifo() { std::filesystem::remove_all(dir_); }
    const std::string& Path() const { return path_; }
    // Whether some reader has the FIFO open now, or had when last asked.
    bool Opened() {
        int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
        if (fd >= 0 || errno != ENXIO) opened_ = true;
        return opened_;
    }

private:
    std::string dir_, path_;
    bool opened_ = false;
};

constexpr char kMediaHost[] = "http://media.example";

// Serves the test media: "/clip.flv", "/clip.mp4", "/clip.mp3" and the
// demo's "/sample.*", with Range, at kMediaHost.
class MediaServer {
public:
    MediaServer()
        : server_([this](const velmo::test::RecordedRequest& r) { return Handle(r); }),
          env_("VELMO_CONNECT_TO", server_.ConnectToAll()) {
        for (const char* name : {"clip.flv", "clip.mp4", "clip.mp3"})
            files_[std::string("/") + name] = Load(std::string(VELMO_PLAYER_MEDIA_DIR "/") + name);
        for (const char* name : {"sample.flv", "sample.mp4", "sample.mp3"})
            files_[std::string("/") + name] = Load(std::string(VELMO_DEMO_MEDIA_DIR "/") + name);
    }

    // Serves body at path (a path with a query is looked up without it).
    void Put(const std::string& path, std::string body, std::string type = "application/octet-stream") {
        std::lock_guard<std::mutex> lock(mu_);
        files_[path] = {std::make_shared<const std::string>(std::move(body)), std::move(type)};
    }
    std::vector<velmo::test::RecordedRequest> Requests() const { return server_.Requests(); }
    // Requests whose target begins with prefix.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& r : server_.Requests())
            if (r.target.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    const std::string& Body(const std::string& path) { return *files_[path].body; }
    int Port() const { return server_.Port(); }

private:
    struct File {
        std::shared_ptr<const std::string> body;
        std::string type;
    };
    static File Load(const std::string& path) {
        std::string type = "video/x-flv";
        if (path.size() > 4 && path.substr(path.size() - 4) == ".mp4") type = "video/mp4";
        if (path.size() > 4 && path.substr(path.size() - 4) == ".mp3") type = "audio/mpeg";
        return {std::make_shared<const std::string>(ReadFile(path)), type};
    }
    velmo::test::Reply Handle(const velmo::test::RecordedRequest& r) {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = files_.find(r.target.substr(0, r.target.find('?')));
        if (it == files_.end()) return velmo::test::Respond(404, {}, "");
        return velmo::test::ServeBytes(r, it->second.body, it->second.type);
    }

    std::mutex mu_;
    std::map<std::string, File> files_;
    velmo::test::RawHttpServer server_;
    velmo::test::ScopedEnv env_;
};

}  // namespace velmo::player::test
