#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

// Lets background work use its owner only while the owner lives: work
// enters before touching the owner and leaves after; the owner's end shuts
// the gate and waits for work already inside. Work that arrives later finds
// the gate shut and does nothing.
class QuelboHelperCloseGate {
public:
    class State {
    public:
        bool enter()
        {
            std::lock_guard guard(lock_);
            if (!open_)
                return false;
            ++inside_;
            return true;
        }
        void leave()
        {
            std::lock_guard guard(lock_);
            --inside_;
            left_.notify_all();
        }
        void shutAndWait()
        {
            std::unique_lock guard(lock_);
            open_ = false;
            left_.wait(guard, [this] { return inside_ == 0; });
        }

    private:
        std::mutex lock_;
        std::condition_variable left_;
        bool open_ = true;
        int inside_ = 0;
    };

    QuelboHelperCloseGate() = default;
    ~QuelboHelperCloseGate() { state_->shutAndWait(); }
    QuelboHelperCloseGate(const QuelboHelperCloseGate &) = delete;
    QuelboHelperCloseGate &operator=(const QuelboHelperCloseGate &) = delete;

    std::shared_ptr<State> state() const { return state_; }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
