#pragma once
// The heap bytes some code allocates, summed over every malloc and
// operator new while the watch lives (frees are not subtracted, so the sum
// bounds the most the code held at once). Measured through the sanitizer
// allocator's hook, so AddressSanitizer builds only: Available() says
// whether it measures. In sanitizer builds the engine's pool allocates from
// the heap too.
//   TestSupport::AllocationWatch watch;
//   LoadSomething();
//   EXPECT_LT(watch.Allocated(), 1u << 20);
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's hook installer (declared here: GCC ships no
// header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace TestSupport {

class AllocationWatch {
public:
    static bool Available() {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#else
        return false;
#endif
    }

    AllocationWatch() {
        Install();
        total() = 0;
        active() = true;
    }
    ~AllocationWatch() { active() = false; }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    std::size_t Allocated() const { return total().load(); }

private:
    static std::atomic<std::size_t>& total() {
        static std::atomic<std::size_t> value{0};
        return value;
    }
    static std::atomic<bool>& active() {
        static std::atomic<bool> value{false};
        return value;
    }

#if defined(__SANITIZE_ADDRESS__)
    static void OnMalloc(const volatile void*, std::size_t size) {
        if (active()) total() += size;
    }
    static void OnFree(const volatile void*) {}
    static void Install() {
        // The hooks stay for the process; they count only while a watch lives.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        (void)installed;
    }
#else
    static void Install() {}
#endif
};

}  // namespace TestSupport
