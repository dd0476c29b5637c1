// Keeps one file operation from repeating a model message: while a gathering is
// alive, each distinct message box that model code asks for (a missing font is
// reported by every text laid out with it) is shown once, later repeats dropped.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "model/host.h"

class MessageGathering : public ModelHost {
public:
    MessageGathering();
    ~MessageGathering() override;
    MessageGathering(const MessageGathering&) = delete;
    MessageGathering& operator=(const MessageGathering&) = delete;

    std::string ProgramPath() override { return outer_.ProgramPath(); }
    std::string Translate(const std::string& text) override { return outer_.Translate(text); }
    std::string TranslatePlural(const std::string& singular, const std::string& plural, unsigned long n) override {
        return outer_.TranslatePlural(singular, plural, n);
    }
    void ShowMessage(const std::string& message, const std::string& caption, int style) override;

    // Repeats dropped so far.
    int Dropped() const { return dropped_; }

private:
    ModelHost& outer_;
    std::set<std::pair<std::string, std::string>> shown_;
    int dropped_ = 0;
};
