// The few services of the running program that model code needs (program path,
// message boxes, translation), behind a small interface so the model stays free
// of toolkit headers. The application installs a real host; tests install fakes.
#pragma once

#include <string>

// Style bits of a model message box (the application maps them to its toolkit).
enum ModelMessageStyle {
    kMsgOk = 1,
    kMsgIconError = 0x100,
    kMsgIconWarning = 0x200,
    kMsgIconInformation = 0x400,
};

class ModelHost {
public:
    virtual ~ModelHost() = default;
    // The configured program path (the folder that holds fonts and other data),
    // read fresh on every call so a changed configuration is seen at once.
    virtual std::string ProgramPath() { return std::string(); }
    // Shows a modal message box without a parent window. Texts arrive already
    // translated.
    virtual void ShowMessage(const std::string& message, const std::string& caption, int style) {
        (void)message;
        (void)caption;
        (void)style;
    }
    // Looks a text up in the translation catalogue.
    virtual std::string Translate(const std::string& text) { return text; }
    // Looks a counted text up: the catalogue's form for the count n (singular
    // for 1 and plural otherwise without a catalogue).
    virtual std::string TranslatePlural(const std::string& singular, const std::string& plural, unsigned long n) {
        return n == 1 ? singular : plural;
    }
};

// Installs the host used by model code (not owned; nullptr restores the
// built-in host that reports an empty path, drops messages and translates
// nothing).
void SetModelHost(ModelHost* host);
ModelHost& GetModelHost();

// Shows an untranslated message with the caption "Fatal error", an OK button and
// the error icon; both texts pass through the catalogue.
void ShowFatalError(const char* message);
// Shows an untranslated message whose one "%s" stands for a name, with an
// untranslated caption; both pass through the catalogue. A translation with
// other conversions than that one "%s" gives way to the untranslated text.
void ShowNamedMessage(const char* format, const std::string& name, const char* caption, int style);
