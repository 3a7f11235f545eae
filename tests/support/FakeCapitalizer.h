#pragma once

// A capitalizer for tests that need one in the global object: a conversion of
// the test's choosing, and a count of the word loads.

#include "foundation/core/ICapitalizer.h"

#include <functional>
#include <memory>

namespace zvtest {

class FakeCapitalizer : public ICapitalizer {
public:
    using Conversion = std::function<QString(const QString &)>;
    explicit FakeCapitalizer(Conversion conversion) : m_conversion(std::move(conversion)) {}
    QString ConvertText(const QString &text, bool enabled) const override
    {
        return enabled ? m_conversion(text) : text;
    }
    void LoadWords() override { ++Loads; }
    int Loads = 0;

private:
    Conversion m_conversion;
};

inline std::unique_ptr<ICapitalizer> fakeCapitalizer(FakeCapitalizer::Conversion conversion)
{
    return std::make_unique<FakeCapitalizer>(std::move(conversion));
}

} // namespace zvtest
