/*
 * Gets an exception's class name from its runtime type, falling back to the raw type name when
 * demangling fails.
 */
#include "VOZaErros.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

QString VOZaNomeClasseErro(const std::exception& e)
{
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                std::free);
    return QString::fromLatin1(status == 0 && nome ? nome.get() : typeid(e).name());
}
