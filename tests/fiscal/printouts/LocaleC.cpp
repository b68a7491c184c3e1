// The printouts write numbers in Brazilian form whatever the machine's locale: these tests run in
// the C locale (decimal point, no grouping), set before Qt reads the environment.
#include <QByteArray>
#include <QtGlobal>

namespace {
[[maybe_unused]] const bool g_localeC = [] {
    qputenv("LC_ALL", "C");
    return true;
}();
}  // namespace
