// Processes: method processes (a member function run to completion each time one of its
// signals has an event) and thread processes (a C++20 coroutine suspended in its waits).
#pragma once

#include <coroutine>
#include <cstdint>
#include <string>
#include <string_view>

namespace kernel {

class instance;
class process_base;
class signal_base;
class thread_process;
enum class wake : std::uint8_t;

namespace detail {
void set_process_id(process_base& p, std::uint32_t id);
}

class process_base {
public:
  process_base(const process_base&) = delete;
  process_base& operator=(const process_base&) = delete;
  virtual ~process_base() = default;

  const std::string& name() const { return name_; }
  instance* owner() const { return owner_; }
  // The owner's path, a colon and the name: "/tb_fir_parallel:tb_clk".
  std::string path() const;
  // Position in registration order (0 for the first process registered).
  std::uint32_t id() const { return id_; }
  bool is_thread() const { return thread_; }

  // Add s to the sensitivity list (method processes; a thread process waits instead).
  process_base& sensitive_to(signal_base& s);
  // How an event of s (already in the sensitivity list) wakes the process: see wake.
  process_base& wake_on(signal_base& s, wake kind);
  // The signals that a held run re-schedules (each claimed as driven by this process). The
  // process must hold each one's value with nothing pending whenever a held wake occurs.
  process_base& reschedules(signal_base& s);

  // Run (method) or resume (thread) the process once: body()(context()). Used by the scheduler.
  using body_fn = void (*)(void*);
  void run() { body_(context_); }
  body_fn body() const { return body_; }
  void* context() const { return context_; }

protected:
  process_base(instance& owner, std::string_view name, bool thread, body_fn fn, void* context);

private:
  friend void detail::set_process_id(process_base& p, std::uint32_t id);
  body_fn body_;
  void* context_;
  bool thread_;
  std::uint32_t id_ = 0;
  instance* owner_;
  std::string name_;
};

// A member function run to completion. Created by add_method.
class method_process final : public process_base {
public:
  method_process(instance& owner, std::string_view name, body_fn fn, void* object)
      : process_base(owner, name, false, fn, object) {}
};

// The return type of a thread process's body: a coroutine that starts suspended and is
// resumed by the kernel (first in the initialisation phase, then after each wait).
class task {
public:
  struct promise_type {
    thread_process* process = nullptr;
    task get_return_object() { return task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception();
  };
  using handle = std::coroutine_handle<promise_type>;

  task(task&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  task& operator=(task&&) = delete;
  ~task() {
    if (h_) h_.destroy();
  }
  handle release() {
    handle h = h_;
    h_ = nullptr;
    return h;
  }

private:
  explicit task(handle h) : h_(h) {}
  handle h_;
};

// A coroutine process. Created by add_thread; the frame lives until kernel::reset.
class thread_process final : public process_base {
public:
  thread_process(instance& owner, std::string_view name, task coroutine);
  ~thread_process() override;

  bool finished() const { return handle_.done(); }
  // The current wait; every wait starts a new generation, so entries that older waits left
  // in signals' waiter lists or in the time-out queue are recognised as stale.
  std::uint32_t generation() const { return generation_; }

  // Used by the wait awaiters.
  void begin_wait() { ++generation_; }
  // A condition tested when an event resumes the process; false: it stays suspended.
  void set_condition(bool (*test)(void*), void* context) {
    condition_ = test;
    condition_context_ = context;
  }

private:
  static void resume(void* self);
  task::handle handle_;
  std::uint32_t generation_ = 0;
  bool (*condition_)(void*) = nullptr;
  void* condition_context_ = nullptr;
};

}  // namespace kernel
