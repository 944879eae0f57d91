// The command-line parser: splits one command line (a program's argument vector or a typed
// command) into positional parameters and switches ("-name" or "-name=value"). Callers look up
// what they understand, marking it as referenced, then report what was given and never asked for.
// A command line may hold passwords: with the wipe flag the caller's input is zeroed at
// construction and every stored copy at destruction.
#pragma once

#include "foundation/Exceptions.h"
#include "foundation/TextClasses.h"

#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

class CmdLine {
public:
    // A refused command line; the message is narrow text in the ANSI code page.
    class Err : public TException {
    public:
        explicit Err(const cpstring& message) : TException(message) {}
    };

    // One token per non-null, non-empty entry (ANSI code page), taken unchanged.
    CmdLine(int32_t count, char** texts, bool wipe);
    // As the above with wipe, except that of the caller's entries only the values of the named
    // switches are overwritten, with '*' ("-pw=secret" becomes "-pw=******"): the rest stays as the
    // process's command line shows it.
    CmdLine(int32_t count, char** texts, const std::vector<widestring>& secretSwitches);
    // text is zero-terminated; a null text counts as empty.
    CmdLine(WCHAR* text, bool wipe, bool escapes);
    CmdLine(widestring& text, bool wipe, bool escapes);
    virtual ~CmdLine();
    CmdLine(const CmdLine&) = delete;
    CmdLine& operator=(const CmdLine&) = delete;

    // Look-ups: true when found; mark then sets the referenced flag of what was found.
    bool GetCommand(widestring& out, bool mark);
    bool GetParam(uint32_t index, widestring& out, bool mark);
    // The parameter converted into out's code page; out is untouched when there is none.
    bool GetParam(uint32_t index, cpstring& out, bool mark);
    // True when the switch's last occurrence had no value.
    bool HasSwitch(const widestring& name, bool mark);
    // The same for a name given in the cpstring's code page.
    bool HasSwitch(const cpstring& name, bool mark);
    // True when the switch's last occurrence had a value (possibly empty).
    bool GetSwitch(const widestring& name, widestring& value, bool mark);
    // As GetSwitch, with the value read as a decimal signed 32-bit number (leading white space and
    // one sign allowed, digits up to the first other character, no digits giving 0). A number
    // outside the signed 32-bit range is refused: false, and the switch stays unreferenced.
    bool GetSwitchNumber(const widestring& name, int32_t& number, bool mark);

    // Points text at the parser's own copy of the command text it was built from (the argument
    // vector's entries each in quotes, joined by blanks); valid while the parser lives. True.
    bool GetText(const WCHAR*& text) const;

    bool IsHelpRequested() const;
    // Raises Err "Invalid command: <word>." when a command word was given that nobody took.
    void ThrowInvalidCommand() const;
    // Raises one Err listing every unreferenced parameter (the command word only with
    // includeCommand) and switch, one line each, joined by line feeds.
    void CheckUnreferenced(bool includeCommand) const;

    // Zeroes the command texts and every item's text and value in place.
    void Wipe();

private:
    struct Item {
        ~Item();
        bool referenced = false;
        widestring text; // a parameter's text, or a switch's name without the dash
        bool hasValue = false;
        widestring value; // the value of the switch's last occurrence
    };
    using TokenRange = std::pair<uint32_t, uint32_t>; // [start, end) in wideText_

    void AddArguments(int32_t count, char** texts);
    void AddArgument(const widestring& argument);
    void Tokenize();
    void ParseTokens();
    void AddToken(const widestring& token);
    bool HasCommandWord() const;
    const Item* FindSwitch(const widestring& name) const;
    Item* FindSwitch(const widestring& name);

    cpstring narrowText_;
    widestring text_;     // as built, before tokenizing
    widestring wideText_; // after tokenizing, without the grouping quotes
    bool wipe_;
    bool escapes_; // a backslash directly before a double quote makes the quote literal
    std::vector<TokenRange> tokens_;
    std::vector<uint32_t> params_; // indices into items_
    std::deque<Item> items_;       // a deque, so items never move and leave unwiped copies behind
    std::map<widestring, uint32_t> switches_;
};
