// Points SUITE_REGISTRY_FILE at a test's own registry store for the object's lifetime and then gives
// back the value the process had (the registry every test of the process shares), so the tests that
// run after it in the same process keep theirs.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class RegistryFileOverride {
public:
    explicit RegistryFileOverride(const std::string& path)
    {
        if (const char* previous = std::getenv("SUITE_REGISTRY_FILE"))
            m_previous = previous;
        ::setenv("SUITE_REGISTRY_FILE", path.c_str(), 1);
    }
    ~RegistryFileOverride()
    {
        if (m_previous)
            ::setenv("SUITE_REGISTRY_FILE", m_previous->c_str(), 1);
        else
            ::unsetenv("SUITE_REGISTRY_FILE");
    }
    RegistryFileOverride(const RegistryFileOverride&) = delete;
    RegistryFileOverride& operator=(const RegistryFileOverride&) = delete;

private:
    std::optional<std::string> m_previous;
};
