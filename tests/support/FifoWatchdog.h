#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <juce_core/juce_core.h>

// Plays the writer of a named pipe while alive. Code that opens the pipe for reading would wait for a
// writer for good; the watchdog opens and closes the writing end every few milliseconds, which succeeds
// only while a reader has the pipe open, lets that reader go (it reads an empty file) and notes it. A
// test of code that must never open the pipe then fails instead of hanging.
class FifoWatchdog
{
public:
    explicit FifoWatchdog (const juce::File& fifo)
        : path (fifo.getFullPathName().toStdString()),
          thread ([this]
          {
              while (! stop.load())
              {
                  const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0)
                  {
                      seen = true;
                      ::close (fd);
                  }
                  std::this_thread::sleep_for (std::chrono::milliseconds (5));
              }
          })
    {
    }

    ~FifoWatchdog()
    {
        stop = true;
        thread.join();
    }

    FifoWatchdog (const FifoWatchdog&) = delete;
    FifoWatchdog& operator= (const FifoWatchdog&) = delete;

    bool readerSeen() const { return seen.load(); }

private:
    const std::string path;
    std::atomic<bool> stop { false }, seen { false };
    std::thread thread;
};
