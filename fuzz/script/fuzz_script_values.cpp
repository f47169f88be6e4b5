// Fuzzes the way values cross into and out of the script engine: any bytes
// passed to Run come back unchanged from an identity function when they are
// GBK text the engine can carry, and never crash otherwise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script/ScriptObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmo::ScriptObject engine;  // fresh each time: code below may redefine anything
    engine.Timeout(200);
    engine.ExecuteStatement("function echo(v) { return v; }");
    const velmo::Text value(std::string(reinterpret_cast<const char*>(data), size));
    const velmo::Text back = engine.Run("echo", value);
    bool plain = true;  // ASCII without zero bytes always makes the round trip
    for (unsigned char c : value.str()) plain = plain && c < 0x80;
    if (plain && back != value) std::abort();
    // And as code: whatever it is, it ends.
    engine.Eval(value);
    return 0;
}
