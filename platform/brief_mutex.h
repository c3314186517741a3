#pragma once
// A mutex for sections of well under a microsecond that many threads enter
// at once (the lists of a batch that every export worker adds to). A thread
// that finds it taken spins a little before it sleeps: sleeping and being
// woken costs both threads a trip through the system, many times what the
// section itself takes. Usable with std::lock_guard, std::unique_lock and
// std::condition_variable_any.
#include <pthread.h>

namespace kq {

class BriefMutex {
public:
    BriefMutex() {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(&mutex_, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    ~BriefMutex() { pthread_mutex_destroy(&mutex_); }
    BriefMutex(const BriefMutex&) = delete;
    BriefMutex& operator=(const BriefMutex&) = delete;

    void lock() { pthread_mutex_lock(&mutex_); }
    bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }
    void unlock() { pthread_mutex_unlock(&mutex_); }

private:
    pthread_mutex_t mutex_;
};

}  // namespace kq
