// Fresh records take the defaults of their member descriptions. Describing the members of every
// record as it is made (each record read from a file, each entry of a copied list) costs far more
// than the record itself, so the defaults are worked out once per type and constructor argument,
// on a prototype that describes its members and sets itself to their defaults, and every later
// record copies the prototype's values. A record's own member map is then described on first use,
// as a copy's is.
#pragma once

// Args are the constructor arguments of T that the defaults depend on.
template <class T, auto... Args>
class RecordDefaults {
public:
    // Sets record, a T being made by T(Args...), to its defaults: the prototype's values by T's copy
    // assignment; on the prototype itself, SetDefaults(deep) over its member map.
    static void Take(T& record, bool deep)
    {
        if (s_makingPrototype)
            record.SetDefaults(deep);
        else
            record = Prototype();
    }

private:
    static const T& Prototype()
    {
        static const T prototype = MakePrototype();
        return prototype;
    }

    static T MakePrototype()
    {
        struct Making {
            Making() { s_makingPrototype = true; }
            ~Making() { s_makingPrototype = false; }
        } making;
        return T(Args...);
    }

    static thread_local bool s_makingPrototype;
};

template <class T, auto... Args>
thread_local bool RecordDefaults<T, Args...>::s_makingPrototype = false;

// The defaults of a T made by T(flag), for types whose defaults depend on one flag.
template <class T>
void TakeDefaultsOfFlag(T& record, bool flag, bool deep)
{
    if (flag)
        RecordDefaults<T, true>::Take(record, deep);
    else
        RecordDefaults<T, false>::Take(record, deep);
}
