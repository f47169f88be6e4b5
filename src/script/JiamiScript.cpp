// The stored 清风dj网 script (resources/jiami.js, compiled in) and RunJiami,
// which evaluates its function jiami in an engine of its own.
#include <cstddef>

#include "script/ScriptObject.h"

extern const unsigned char velmo_jiami_script[];
extern const std::size_t velmo_jiami_script_size;

namespace velmo {

const Text& JiamiScript() {
    static const Text script(std::string_view(reinterpret_cast<const char*>(velmo_jiami_script),
                                              velmo_jiami_script_size));
    return script;
}

Text RunJiami(const Text& a, const Text& b) {
    ScriptObject engine;  // a fresh engine per call: no state survives
    engine.ExecuteStatement(JiamiScript());
    return engine.Run("jiami", a, b);
}

}  // namespace velmo
