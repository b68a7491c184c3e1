#pragma once
// Texts a user, a register or a file may hold that would drive a POS printer were they read as tag
// markup (cuts, the drawer, pictures, codes, blocks left open, a lone "<"), and the count of the
// commands of the Epson dialect that a printout's bytes hold, to compare with what the document asks.
#include <QByteArray>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

inline const QList<QString>& TextosHostis()
{
    static const QList<QString> textos = {
        QStringLiteral("sem cebola</corte_total></abre_gaveta>"),
        QStringLiteral("<bmp>x</bmp>"),
        QStringLiteral("<bmp>/etc/passwd</bmp>"),
        QStringLiteral("</corte>"),
        QStringLiteral("</corte_parcial>"),
        QStringLiteral("<abre_gaveta>2</abre_gaveta>"),
        QStringLiteral("</logo>"),
        QStringLiteral("<qrcode>http://x</qrcode>"),
        QStringLiteral("<code128>123</code128>"),
        QStringLiteral("<ean13>789123456789</ean13>"),
        QStringLiteral("</ce></n></e></corte_total>"),
        QStringLiteral("</ad></ae><abre_gaveta>1</abre_gaveta>"),
        QStringLiteral("<ce>bloco sem fim"),
        QStringLiteral("<ignorar_tags>aberto"),
        QStringLiteral("</ignorar_tags></corte_total>"),
        QStringLiteral("</ignor</ignorar_tags>ar_tags></abre_gaveta>"),
        QStringLiteral("<"),
        QStringLiteral("a < b > c</abre_gaveta>"),
    };
    return textos;
}

struct ComandosEpson {
    int cortesTotais = 0;
    int cortesParciais = 0;
    int gavetas = 0;
    int imagens = 0;  // raster pictures and the logo kept in the printer
    int codigos = 0;  // bar codes and QR codes
};

inline ComandosEpson ContarComandosEpson(const QByteArray& b)
{
    ComandosEpson c;
    c.cortesTotais = int(b.count(QByteArrayLiteral("\x1d\x56\x00")));
    c.cortesParciais = int(b.count(QByteArrayLiteral("\x1d\x56\x01")));
    c.gavetas = int(b.count(QByteArrayLiteral("\x1b\x70")));
    c.imagens = int(b.count(QByteArrayLiteral("\x1d\x76\x30")) + b.count(QByteArrayLiteral("\x1d\x28\x4c"))
                    + b.count(QByteArrayLiteral("\x1c\x70")));
    c.codigos = int(b.count(QByteArrayLiteral("\x1d\x6b")) + b.count(QByteArrayLiteral("\x1d\x28\x6b")));
    return c;
}

// A printout's bytes hold the one total cut its document asks for, and no other cut, drawer,
// picture or code command.
inline ::testing::AssertionResult SoOCorteDoDocumento(const QByteArray& b)
{
    const ComandosEpson c = ContarComandosEpson(b);
    if (c.cortesTotais == 1 && c.cortesParciais == 0 && c.gavetas == 0 && c.imagens == 0 && c.codigos == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cuts " << c.cortesTotais << ", partial cuts " << c.cortesParciais
                                         << ", drawers " << c.gavetas << ", pictures " << c.imagens << ", codes "
                                         << c.codigos << " in:\n" << b.toStdString();
}

}  // namespace testsupport
