// ScriptObject over Duktape. Each engine is one Duktape heap with a capped
// allocator, a per-call deadline checked by the interpreter's interrupt
// counter, and a fatal handler that jumps back out instead of aborting.
// Every call into Duktape runs inside duk_safe_call.
#include "script/ScriptObject.h"

#include <duktape.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "base/CodePage.h"
#include "platform/Components.h"
#include "script/GbkUtf8.h"
#include "script/ScriptLimits.h"

namespace velmo {

namespace {

using Clock = std::chrono::steady_clock;

// "vbs" and "VBScript" are accepted as the language, but there is no engine
// for them here.
bool IsJavaScript(const std::string& language) {
    return strcasecmp(language.c_str(), "JScript") == 0 || strcasecmp(language.c_str(), "JavaScript") == 0;
}

}  // namespace

// The control's properties come from ScriptControl; the engine adds the
// Duktape heap they govern.
struct ScriptObject::Engine : ScriptControl {
    Engine() : ScriptControl(script_limits::kDefaultTimeoutMs) {}
    ~Engine() override { DestroyHeap(); }

    bool CreateHeap();
    void DestroyHeap();
    // Runs fn inside duk_safe_call under the call deadline. On success the
    // string fn left is stored in *result (when given); on failure the error
    // goes to the last-error state. Returns success.
    bool Call(duk_safe_call_function fn, void* data, std::string* result);
    // Runs body with a landing place for the fatal handler; false when the
    // engine hit a fatal error (it is unusable from then on).
    template <class Body>
    bool Guarded(Body&& body);

    duk_context* ctx = nullptr;
    size_t used = 0;
    bool broken = false;
    bool timed = false;
    Clock::time_point deadline{};
    // Set once allocations are refused for running past the deadline.
    bool starved = false;
    unsigned allocations = 0;
    std::jmp_buf* fatalLanding = nullptr;

protected:
    void Restart() override {
        DestroyHeap();
        CreateHeap();
    }
};

}  // namespace velmo

// The interpreter's time-out check (see the generated duk_config.h).
extern "C" int velmo_duk_exec_timed_out(void* udata) {
    auto* e = static_cast<velmo::ScriptObject::Engine*>(udata);
    return e && e->timed && velmo::Clock::now() > e->deadline ? 1 : 0;
}

namespace velmo {

namespace {

// The interpreter checks the deadline between instructions, but a built-in
// (a join or sort of a huge array, say) runs natively and never looks. Those
// allocate as they go, so allocations are refused once a call has run past
// its deadline by the grace period: the built-in then fails with an error.
// The clock is read on every 32nd allocation and on every large one.
bool PastDeadline(ScriptObject::Engine& e, size_t size) {
    if (!e.timed) return false;
    if (e.starved) return true;
    if ((++e.allocations & 31) != 0 && size < 65536) return false;
    e.starved = Clock::now() > e.deadline + std::chrono::milliseconds(script_limits::kNativeGraceMs);
    return e.starved;
}

// The memory cap counts what the allocator really holds for a block: its
// usable size and the allocator's own word in front of it, not the size
// Duktape asked for (small blocks cost up to twice that). Before a block is
// made its cost is estimated from above, the way glibc rounds: to 16 bytes
// within the heap, to whole pages for a large block it maps on its own.
constexpr size_t kChunkOverhead = sizeof(size_t);
constexpr size_t kLargeBlock = 64 * 1024;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

size_t EstimatedCost(size_t size) {
    const size_t inHeap = std::max<size_t>(RoundUp(size + kChunkOverhead, 16), 32);
    return size < kLargeBlock ? inHeap : RoundUp(size + 2 * kChunkOverhead, 4096);
}

size_t BlockCost(void* block) { return malloc_usable_size(block) + kChunkOverhead; }

bool WithinCap(const ScriptObject::Engine& e, size_t more) {
    return more <= script_limits::kMemoryCap && e.used <= script_limits::kMemoryCap - more;
}

void* DukAlloc(void* udata, duk_size_t size) {
    auto* e = static_cast<ScriptObject::Engine*>(udata);
    if (size == 0 || size > script_limits::kMemoryCap || !WithinCap(*e, EstimatedCost(size)) ||
        PastDeadline(*e, size))
        return nullptr;
    void* block = std::malloc(size);
    if (!block) return nullptr;
    e->used += BlockCost(block);
    return block;
}

void DukFree(void* udata, void* ptr) {
    if (!ptr) return;
    auto* e = static_cast<ScriptObject::Engine*>(udata);
    e->used -= BlockCost(ptr);
    std::free(ptr);
}

void* DukRealloc(void* udata, void* ptr, duk_size_t size) {
    if (!ptr) return DukAlloc(udata, size);
    if (size == 0) {
        DukFree(udata, ptr);
        return nullptr;
    }
    auto* e = static_cast<ScriptObject::Engine*>(udata);
    const size_t old = BlockCost(ptr);
    if (size > script_limits::kMemoryCap) return nullptr;
    const size_t estimate = EstimatedCost(size);
    if (estimate > old && (!WithinCap(*e, estimate - old) || PastDeadline(*e, size))) return nullptr;
    void* block = std::realloc(ptr, size);
    if (!block) return nullptr;
    e->used = e->used - old + BlockCost(block);
    return block;
}

// Duktape calls this for errors it cannot recover from; it must not return.
// Every call into the engine has a landing place, so the program goes on and
// only this engine is lost.
void DukFatal(void* udata, const char* msg) {
    auto* e = static_cast<ScriptObject::Engine*>(udata);
    e->broken = true;
    SetScriptError(GbkFromUtf8(std::string("fatal script engine error: ") + (msg ? msg : "")));
    if (e->fatalLanding) std::longjmp(*e->fatalLanding, 1);
    std::abort();  // unreachable: nothing enters Duktape outside Guarded
}

void SetDeadline(ScriptObject::Engine& e, int ms) {
    e.timed = true;
    e.starved = false;
    e.deadline = Clock::now() + std::chrono::milliseconds(ms);
}

int EffectiveTimeoutMs(int timeoutMs) {
    if (timeoutMs <= 0 || timeoutMs > script_limits::kHardCeilingMs) return script_limits::kHardCeilingMs;
    return timeoutMs;
}

Text TextFromEngine(std::string_view s) { return Text(script::Utf8ToGbk(s)); }

// Leaves the value on top as a string: undefined and null become "".
void TopToString(duk_context* ctx) {
    if (duk_is_null_or_undefined(ctx, -1)) {
        duk_pop(ctx);
        duk_push_string(ctx, "");
    } else {
        duk_to_string(ctx, -1);
    }
}

// What the safe-call bodies receive. Plain pointers only: nothing with a
// destructor lives in a frame the fatal handler might jump over.
struct Source {
    const char* data;
    size_t size;
};

struct RunCall {
    Source name;
    Source args[6];
    int argc;
};

duk_ret_t RunProgram(duk_context* ctx, void* udata) {
    auto* src = static_cast<Source*>(udata);
    duk_push_lstring(ctx, src->data, src->size);
    duk_push_string(ctx, "script");
    duk_compile(ctx, 0);
    duk_call(ctx, 0);
    TopToString(ctx);
    return 1;
}

duk_ret_t EvalExpression(duk_context* ctx, void* udata) {
    auto* src = static_cast<Source*>(udata);
    duk_push_lstring(ctx, src->data, src->size);
    duk_eval(ctx);
    TopToString(ctx);
    return 1;
}

duk_ret_t RunFunction(duk_context* ctx, void* udata) {
    auto* call = static_cast<RunCall*>(udata);
    duk_push_global_object(ctx);
    duk_get_prop_lstring(ctx, -1, call->name.data, call->name.size);
    if (!duk_is_callable(ctx, -1)) return duk_error(ctx, DUK_ERR_TYPE_ERROR, "no such function");
    for (int i = 0; i < call->argc; ++i) duk_push_lstring(ctx, call->args[i].data, call->args[i].size);
    duk_call(ctx, call->argc);
    TopToString(ctx);
    return 1;
}

// The engine-specific global "Duktape" goes: a JScript engine has no such
// object, and its finalizer hook (Duktape.fin) would let a script run code
// while the engine is being torn down.
duk_ret_t RemoveEngineGlobals(duk_context* ctx, void*) {
    duk_push_global_object(ctx);
    duk_del_prop_string(ctx, -1, "Duktape");
    duk_pop(ctx);
    return 0;
}

duk_ret_t ErrorToString(duk_context* ctx, void*) {
    duk_to_string(ctx, -1);
    return 1;
}

}  // namespace

template <class Body>
bool ScriptObject::Engine::Guarded(Body&& body) {
    std::jmp_buf landing;
    std::jmp_buf* outer = fatalLanding;
    fatalLanding = &landing;
    if (setjmp(landing) != 0) {
        fatalLanding = outer;
        timed = false;
        return false;
    }
    body();
    fatalLanding = outer;
    return true;
}

bool ScriptObject::Engine::CreateHeap() {
    broken = false;
    used = 0;
    ctx = duk_create_heap(DukAlloc, DukRealloc, DukFree, this, DukFatal);
    if (!ctx) return false;
    bool ok = false;
    if (!Guarded([&] { ok = duk_safe_call(ctx, RemoveEngineGlobals, nullptr, 0, 0) == DUK_EXEC_SUCCESS; }))
        return false;
    if (!ok) DestroyHeap();
    return ok;
}

void ScriptObject::Engine::DestroyHeap() {
    if (!ctx) return;
    if (!broken) {
        // Finalizers run now; they get a short deadline like any other call.
        SetDeadline(*this, script_limits::kTeardownMs);
        Guarded([&] { duk_destroy_heap(ctx); });
        timed = false;
    }
    // A heap that hit a fatal error is left as it is: its state is undefined
    // and touching it again could crash.
    ctx = nullptr;
}

bool ScriptObject::Engine::Call(duk_safe_call_function fn, void* data, std::string* result) {
    if (!ctx || broken) {
        SetScriptError("script engine not available");
        return false;
    }
    bool ok = false;
    bool ranOut = false;
    std::string error;
    SetDeadline(*this, EffectiveTimeoutMs(TimeoutMs()));
    bool survived = Guarded([&] {
        ok = duk_safe_call(ctx, fn, data, 0, 1) == DUK_EXEC_SUCCESS;
        ranOut = starved;
        std::string* target = ok ? result : &error;
        if (!ok) SetDeadline(*this, script_limits::kTeardownMs);  // a thrown object's toString runs too
        if (target && (ok || duk_safe_call(ctx, ErrorToString, nullptr, 1, 1) == DUK_EXEC_SUCCESS)) {
            duk_size_t n = 0;
            const char* s = duk_get_lstring(ctx, -1, &n);
            target->assign(s ? s : "", s ? n : 0);
        }
        duk_pop(ctx);
    });
    timed = false;
    if (!survived) return false;  // the fatal handler has set the error
    if (!ok) {
        if (ranOut) error = "RangeError: execution timeout";  // a built-in ran past the deadline
        SetScriptError(error.empty() ? Text("script error (the thrown value has no readable message)")
                                     : TextFromEngine(error));
        return false;
    }
    ClearScriptError();
    return true;
}

ScriptObject::ScriptObject() {
    auto engine = ComponentAvailable(Component::ScriptEngine) ? std::make_shared<Engine>() : nullptr;
    if (!engine || !engine->CreateHeap()) {
        SetScriptError("cannot create the script control");
        return;
    }
    engine_ = std::move(engine);
    ClearScriptError();
}

namespace {

// The engine, or null with the error set when none was created.
ScriptObject::Engine* Control(const std::shared_ptr<ScriptObject::Engine>& engine) {
    if (!engine) SetScriptError("script engine not available");
    return engine.get();
}

// Code in a language without an engine here fails quietly.
bool CanRunCode(ScriptObject::Engine* e) {
    if (!e) return false;
    if (!IsJavaScript(e->LanguageName())) {
        SetScriptError(Text("no engine for the script language ") + Text(e->LanguageName()));
        return false;
    }
    return true;
}

}  // namespace

bool ScriptObject::ExecuteStatement(const Text& code) {
    if (!CanRunCode(Control(engine_))) return false;
    std::string utf8 = script::GbkToUtf8(code.view());
    Source src{utf8.data(), utf8.size()};
    engine_->Call(RunProgram, &src, nullptr);
    return !ScriptLastErrorSet();
}

Text ScriptObject::Eval(const Text& expression) {
    if (!CanRunCode(Control(engine_))) return Text();
    std::string utf8 = script::GbkToUtf8(expression.view());
    Source src{utf8.data(), utf8.size()};
    std::string result;
    return engine_->Call(EvalExpression, &src, &result) ? TextFromEngine(result) : Text();
}

void ScriptObject::AddCode(const Text& code) {
    if (!CanRunCode(Control(engine_))) return;
    std::string utf8 = script::GbkToUtf8(code.view());
    Source src{utf8.data(), utf8.size()};
    engine_->Call(RunProgram, &src, nullptr);
}

void ScriptObject::Reset() {
    if (!Control(engine_)) return;
    engine_->DestroyHeap();
    if (engine_->CreateHeap()) ClearScriptError();
    else SetScriptError("cannot create the script engine");
}

std::shared_ptr<void> ScriptObject::ScriptHandle() const {
    if (!Control(engine_)) return nullptr;
    ClearScriptError();
    return std::shared_ptr<void>(engine_, engine_.get());
}

Text ScriptObject::Run(const Text& name, std::optional<Text> a1, std::optional<Text> a2, std::optional<Text> a3,
                       std::optional<Text> a4, std::optional<Text> a5, std::optional<Text> a6) {
    if (!CanRunCode(Control(engine_))) return Text();
    // The values go over as strings, never into source text; passing stops
    // at the first value that was left out.
    const std::optional<Text>* given[6] = {&a1, &a2, &a3, &a4, &a5, &a6};
    std::string utf8Name = script::GbkToUtf8(name.view());
    std::string utf8Args[6];
    RunCall call{{utf8Name.data(), utf8Name.size()}, {}, 0};
    for (const auto* v : given) {
        if (!v->has_value()) break;
        utf8Args[call.argc] = script::GbkToUtf8((*v)->view());
        call.args[call.argc] = {utf8Args[call.argc].data(), utf8Args[call.argc].size()};
        ++call.argc;
    }
    std::string result;
    return engine_->Call(RunFunction, &call, &result) ? TextFromEngine(result) : Text();
}

Text ScriptObject::Language(int kind) {
    Engine* e = Control(engine_);
    return e ? e->Language(kind) : Text();
}

double ScriptObject::Timeout(std::optional<int> ms) {
    Engine* e = Control(engine_);
    return e ? e->Timeout(ms) : 0;
}

double ScriptObject::State(std::optional<int> value) {
    Engine* e = Control(engine_);
    return e ? e->State(value) : 0;
}

bool ScriptObject::AllowUI(std::optional<bool> allow) {
    Engine* e = Control(engine_);
    return e ? e->AllowUI(allow) : false;
}

double ScriptObject::SitehWnd(std::optional<int> handle) {
    Engine* e = Control(engine_);
    return e ? e->SitehWnd(handle) : 0;
}

}  // namespace velmo
