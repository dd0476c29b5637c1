// The running program's side of the model host: the configured program path,
// message boxes through the modal seam and the translation catalogue.
#pragma once

#include "model/host.h"

class AppModelHost : public ModelHost {
public:
    std::string ProgramPath() override;
    void ShowMessage(const std::string& message, const std::string& caption, int style) override;
    std::string Translate(const std::string& text) override;
    std::string TranslatePlural(const std::string& singular, const std::string& plural, unsigned long n) override;
};
