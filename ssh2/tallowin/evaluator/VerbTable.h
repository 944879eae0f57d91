// The fixed verbs of a node of the command language, each with the function that runs it, looked up
// by the whole word. What a node takes besides (entry ids, member names, event names) is looked up
// after the table.
//
//     static constexpr Verb<Handler> Verbs[] = {{u"Clear", &List::ClearInstruction}, ...};
//     if (const Verb<Handler>* verb = FindVerb(Verbs, parser.m_verb)) (this->*verb->run)(parser, root);
#pragma once

#include <cstddef>
#include <string>

template <class Handler>
struct Verb {
    const char16_t* word;
    Handler run;
};

// The entry of table named word, or null.
template <class Handler, std::size_t Count>
const Verb<Handler>* FindVerb(const Verb<Handler> (&table)[Count], const std::u16string& word)
{
    for (const Verb<Handler>& verb : table)
        if (word == verb.word)
            return &verb;
    return nullptr;
}
