/*
 * Rethrows the exception being handled to learn its type; with none, throw calls std::terminate.
 */
#include "platform/core/Error.h"

#include <exception>

namespace platform {

std::string currentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace platform
