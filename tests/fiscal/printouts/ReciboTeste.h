#pragma once
// What the receipt tests read back from a PDF: its text as poppler extracts it (blanks run
// together, so a spread line reads as its words), its fields and fonts, the QR codes found on its
// page by zbarimg, and whether some red ink is on it.
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

inline QString Executar(const QString& programa, const QStringList& args, int* codigo = nullptr)
{
    QProcess p;
    p.start(programa, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << programa.toStdString() << " must be installed";
    if (codigo)
        *codigo = p.exitCode();
    else
        EXPECT_EQ(p.exitCode(), 0) << programa.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The words of the PDF line by line as laid out, one blank between them.
inline QString TextoPdf(const QString& arquivo)
{
    QString t = Executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), arquivo, QStringLiteral("-")});
    static const QRegularExpression brancos(QStringLiteral("\\s+"));
    return t.replace(brancos, QStringLiteral(" ")).trimmed();
}

inline QString CampoPdf(const QString& arquivo, const QString& campo)
{
    const QString saida = Executar(QStringLiteral("pdfinfo"), {arquivo});
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(campo), QRegularExpression::MultilineOption);
    return re.match(saida).captured(1).trimmed();
}

inline QString FontesPdf(const QString& arquivo)
{
    return Executar(QStringLiteral("pdffonts"), {arquivo});
}

// The first page drawn at 300 dpi.
inline QImage PaginaPdf(const QString& arquivo, QTemporaryDir& pasta)
{
    const QString prefixo = pasta.filePath(QStringLiteral("pagina"));
    Executar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                           QStringLiteral("-singlefile"), arquivo, prefixo});
    return QImage(prefixo + QStringLiteral(".png"));
}

// The texts of the QR codes zbarimg finds on the first page drawn at 300 dpi.
inline QStringList QRCodesPdf(const QString& arquivo)
{
    QTemporaryDir pasta;
    PaginaPdf(arquivo, pasta);
    int codigo = 0;
    const QString saida = Executar(QStringLiteral("zbarimg"),
                                   {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("--nodbus"),
                                    QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable"),
                                    pasta.filePath(QStringLiteral("pagina.png"))},
                                   &codigo);
    // zbarimg ends with 4 when it finds no code.
    EXPECT_TRUE(codigo == 0 || codigo == 4) << "zbarimg: " << codigo;
    return saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Some pixels of clearly red ink on the first page.
inline bool TemVermelho(const QString& arquivo)
{
    QTemporaryDir pasta;
    const QImage img = PaginaPdf(arquivo, pasta);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                return true;
        }
    return false;
}

}  // namespace testsupport
