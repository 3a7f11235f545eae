#pragma once

#include <pthread.h>

// A mutex that lends its waiter's priority to its holder (priority inheritance): the real-time
// mixing thread never waits on an ordinary thread that a busy machine keeps from the processor
// while it holds the lock. Lockable, for std::unique_lock and std::condition_variable_any.
class TPriorityMutex {
public:
    explicit TPriorityMutex(bool recursive = false)
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        // Where the system lacks priority inheritance the mutex is a plain one.
        pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
        if (recursive)
            pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&m_mutex, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    ~TPriorityMutex() { pthread_mutex_destroy(&m_mutex); }
    TPriorityMutex(const TPriorityMutex &) = delete;
    TPriorityMutex &operator=(const TPriorityMutex &) = delete;

    void lock() { pthread_mutex_lock(&m_mutex); }
    bool try_lock() { return pthread_mutex_trylock(&m_mutex) == 0; }
    void unlock() { pthread_mutex_unlock(&m_mutex); }

private:
    pthread_mutex_t m_mutex;
};
