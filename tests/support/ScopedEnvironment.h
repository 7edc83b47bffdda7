#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets (or, given no value, removes) environment variables for its lifetime,
// then puts back what was there, so a test's change never reaches the next.
// Only while no other thread reads the environment.
class ScopedEnvironment
{
public:
    using Change = std::pair<std::string, std::optional<std::string>>;

    explicit ScopedEnvironment (const std::vector<Change>& changes)
    {
        for (const auto& [name, value] : changes)
        {
            const char* previous = std::getenv (name.c_str());
            saved.push_back ({ name, previous != nullptr ? std::optional<std::string> (previous) : std::nullopt });
            apply (name, value);
        }
    }

    ~ScopedEnvironment()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            apply (it->first, it->second);
    }

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    static void apply (const std::string& name, const std::optional<std::string>& value)
    {
        if (value.has_value())
            ::setenv (name.c_str(), value->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }

    std::vector<Change> saved;
};
