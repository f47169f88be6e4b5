// The skin engine: loads the skin at start-up, attaches it to every window of
// the program when the main window has been created, and detaches it when it
// is destroyed at exit.
#pragma once

#include <optional>
#include <string>

#include "base/Text.h"

namespace velmo::app {

class SkinEngine {
public:
    SkinEngine() = default;
    ~SkinEngine();  // detaches
    SkinEngine(const SkinEngine&) = delete;
    SkinEngine& operator=(const SkinEngine&) = delete;

    // Reads the skin file; false when it is not one (the window then keeps
    // Qt's own look).
    bool Initialise(const Bytes& skinFile);
    bool IsLoaded() const { return sheet_.has_value(); }

    // Applies the loaded skin application-wide; false when nothing is loaded
    // or no application object exists.
    bool Attach();
    // Puts back the style sheet the application had before Attach.
    void Detach();
    bool IsAttached() const { return attached_; }
    // Lets go of the skin without touching the application (the process is
    // ending and the toolkit may already be half torn down).
    void Abandon() { attached_ = false; }

private:
    std::optional<std::string> sheet_;
    std::string previous_;
    bool attached_ = false;
};

}  // namespace velmo::app
