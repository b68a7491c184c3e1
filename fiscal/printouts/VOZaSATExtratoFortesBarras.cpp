/*
 * Turns an even run of digits into a Code 128 subset C picture. The symbol is first built as a
 * string of '1' (bar) and '0' (space), one character a module, and painted afterwards, so the
 * string's length is the picture's width.
 */
#include "VOZaSATExtratoFortesBarras.h"

#include <array>

namespace {

// Widths of bar, space, bar, space, bar, space of the symbols 0 to 105, in modules.
constexpr std::array<const char*, 106> kSimbolos = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232"};
// Table index of the start symbol; the checksum starts from the same number.
constexpr int kInicioC = 105;
// The stop symbol has a seventh element, the closing bar.
constexpr const char* kParada = "2331112";
constexpr int kSilencio = 10;

// Widths alternate bar and space, beginning with a bar: "212222" appends 11011001100. Table
// symbols have six widths and so end in a space, which lets the next one start with a bar again.
void Acrescentar(QString& modulos, const char* larguras)
{
    bool barra = true;
    for (const char* p = larguras; *p; ++p) {
        modulos += QString(*p - '0', barra ? QLatin1Char('1') : QLatin1Char('0'));
        barra = !barra;
    }
}

}  // namespace

QImage PintarCode128C(const QString& ADigitos, int AAltura)
{
    if (ADigitos.isEmpty() || ADigitos.size() % 2 != 0 || AAltura <= 0)
        return QImage();
    // The plain range test matters: a digit of another script would give an index outside the
    // table.
    for (QChar c : ADigitos)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QImage();

    QString modulos = QString(kSilencio, QLatin1Char('0'));
    Acrescentar(modulos, kSimbolos[kInicioC]);
    int soma = kInicioC;
    for (qsizetype i = 0; i < ADigitos.size(); i += 2) {
        const int valor = (ADigitos.at(i).unicode() - '0') * 10 + (ADigitos.at(i + 1).unicode() - '0');
        // Each pair is weighted by its position, counted from 1. For "1234" the sum is 105 + 12*1
        // + 34*2 = 185, and 185 % 103 picks check symbol 82.
        soma += valor * int(i / 2 + 1);
        Acrescentar(modulos, kSimbolos[size_t(valor)]);
    }
    Acrescentar(modulos, kSimbolos[size_t(soma % 103)]);
    Acrescentar(modulos, kParada);
    modulos += QString(kSilencio, QLatin1Char('0'));

    QImage img(int(modulos.size()), AAltura, QImage::Format_Mono);
    // Pixels of a one-bit image are indexes into this colour table.
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    img.fill(0);
    for (int x = 0; x < modulos.size(); ++x)
        if (modulos.at(x) == QLatin1Char('1'))
            for (int y = 0; y < AAltura; ++y)
                img.setPixel(x, y, 1);
    return img;
}
