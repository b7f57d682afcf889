// What the loader window needs of a write sequence. Both variants' sequences have the same
// operations but their own state numbers, so the window reaches them through this interface
// and knows the states it must name (Ready, the number of states) from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class LoaderSequence {
public:
    virtual ~LoaderSequence() = default;

    // One step; the error code (0 none) stays until ClearError.
    virtual int Step() = 0;
    virtual void ClearError() = 0;
    virtual void StartRun() = 0;
    virtual void Cancel() = 0;
    virtual void SetPortNumber(int number) = 0;

    virtual int GetState() const = 0;
    // 0..255.
    virtual int GetProgress() const = 0;
    virtual int GetRunCount() const = 0;
    virtual bool IsIdle() const = 0;
    virtual bool IsBusy() const = 0;

    // The variant's state numbers the window works with.
    virtual int ReadyState() const = 0;
    // One more than the highest state number.
    virtual int StateCount() const = 0;
    // The 16-bit sum of the ROM image over the variant's whole address range.
    virtual uint16_t RomSum() const = 0;

    // Why the last port opening failed, for people; empty when there is nothing to add.
    virtual std::string OpenFailure() const { return {}; }
    // Whether the firmware carried is a placeholder (written only to a simulated radio).
    virtual bool IsPlaceholderFirmware() const { return false; }
};

// The same operations on a concrete sequence class. `Ready`, `StateCount` and `SumLast` are
// the variant's; the sequence is built when the adapter is.
template <class Seq, int ReadyNumber, int StateCountNumber, int64_t SumLast>
class LoaderSequenceOf : public LoaderSequence {
public:
    template <class... Args>
    explicit LoaderSequenceOf(Args&&... args) : seq_(std::forward<Args>(args)...) {}

    int Step() override { return seq_.Step(); }
    void ClearError() override { seq_.ClearError(); }
    void StartRun() override { seq_.StartRun(); }
    void Cancel() override { seq_.Cancel(); }
    void SetPortNumber(int number) override { seq_.SetPortNumber(number); }
    int GetState() const override { return seq_.GetState(); }
    int GetProgress() const override { return seq_.GetProgress(); }
    int GetRunCount() const override { return seq_.GetRunCount(); }
    bool IsIdle() const override { return seq_.IsIdle(); }
    bool IsBusy() const override { return seq_.IsBusy(); }
    int ReadyState() const override { return ReadyNumber; }
    int StateCount() const override { return StateCountNumber; }
    uint16_t RomSum() const override { return seq_.RomImage().Sum16(0, SumLast); }
    std::string OpenFailure() const override { return seq_.OpenFailure(); }
    bool IsPlaceholderFirmware() const override { return seq_.IsPlaceholderFirmware(); }

    Seq& Sequence() { return seq_; }

private:
    Seq seq_;
};
