// One showing per distinct model message for the life of a file operation.
#include "engine/message_gathering.h"

MessageGathering::MessageGathering() : outer_(GetModelHost()) { SetModelHost(this); }

// The host in force before is put back; a nested gathering restores its own.
MessageGathering::~MessageGathering() { SetModelHost(&outer_); }

void MessageGathering::ShowMessage(const std::string& message, const std::string& caption, int style) {
    if (!shown_.insert({message, caption}).second) {
        ++dropped_;
        return;
    }
    outer_.ShowMessage(message, caption, style);
}
