/*
 * Checks ComGuard, which runs a body that returns an HRESULT and hands any exception it throws to
 * a second callback as a TComFailure. Each kind of exception must map to its own code and keep its
 * text. ReturnComFailure stores that text in the automation error object, so OleCheck can raise it
 * again as EOleException with the same text and source. A body that returns normally, even with
 * S_FALSE, keeps its own result, and the failure callback is not called.
 */
#include "platform/ComGuard.h"

#include "platform/OleCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace orbis
{
namespace
{

TEST(ComGuardTest, EveryExceptionBecomesAFailureThatKeepsItsText)
{
    struct TCase
    {
        const char* Name;
        std::function<void()> Raise;
        HRESULT Code;
        const char* Text;
    };
    const TCase cases[] = {
        {"an error with its own code", [] { throw EComError("Нет стиля", E_INVALIDARG); }, E_INVALIDARG,
         "Нет стиля"},
        {"a product error", [] { throw EError("Ошибка при регистрации расширения"); }, E_FAIL,
         "Ошибка при регистрации расширения"},
        {"a library error", [] { throw std::runtime_error("disk full"); }, E_FAIL, "disk full"},
        {"an allocation failure", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, "Недостаточно памяти"},
        {"something that is no exception class", [] { throw 42; }, E_FAIL,
         "Внутренняя ошибка: неизвестное исключение"},
    };
    for (const TCase& c : cases)
    {
        // The lambda must still return an HRESULT although every Raise throws, because ComGuard
        // passes on the body's result when nothing is thrown.
        const HRESULT result = ComGuard(
            [&]
            {
                c.Raise();
                return S_OK;
            },
            [](const TComFailure& aFailure) { return ReturnComFailure("Test", aFailure); });
        EXPECT_EQ(result, c.Code) << c.Name;
        // The text reaches the caller through the automation error object.
        try
        {
            // OleCheck turns the failing code back into an exception; reaching ADD_FAILURE means
            // it did not.
            OleCheck(result);
            ADD_FAILURE() << c.Name;
        }
        catch (const EOleException& e)
        {
            EXPECT_STREQ(e.what(), c.Text) << c.Name;
            EXPECT_EQ(e.Source(), "Test") << c.Name;
        }
    }
}

TEST(ComGuardTest, ABodyThatSucceedsAnswersForItself)
{
    bool reported = false;
    // S_FALSE is a success code, so it passes through untouched instead of being treated as a
    // failure.
    const HRESULT result = ComGuard([] { return S_FALSE; },
                                    [&](const TComFailure&)
                                    {
                                        reported = true;
                                        return E_FAIL;
                                    });
    EXPECT_EQ(result, S_FALSE);
    EXPECT_FALSE(reported);
}

} // namespace
} // namespace orbis
