#include "VOZaECFEscECFMarca.h"

#include "VOZaECFBematech.h"
#include "VOZaECFDaruma.h"
#include "VOZaECFEpson.h"

#include <VOZaECFClass.h>
#include <VOZaInformacoes.h>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

bool MarcaEscECFContem(const QString& MarcaECF, const char* Palavra)
{
    return MarcaECF.toUpper().contains(QLatin1String(Palavra));
}

QByteArray AjustarQuebrasLinhaEscECF(const QByteArray& Texto, const QString& MarcaECF, bool PortaBiblioteca)
{
    if (MarcaEscECFDaruma(MarcaECF) || (MarcaEscECFEpson(MarcaECF) && !PortaBiblioteca))
        return Texto;
    const bool bematech = MarcaEscECFBematech(MarcaECF);
    QByteArray r;
    r.reserve(Texto.size() + Texto.count('\n'));
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        const char c = Texto[i];
        if (c == '\n') {
            if (i == 0 || Texto[i - 1] != '\x1B')
                r += '\r';
            else if (bematech)
                r.chop(1);
        }
        r += c;
    }
    return r;
}

QByteArray TraduzirTagEscECF(const QString& MarcaECF, const QByteArray& ATag, TVOZaECFClass* ECF)
{
    if (MarcaEscECFBematech(MarcaECF))
        return TraduzirTagBematech(ATag);
    if (MarcaEscECFEpson(MarcaECF))
        return TraduzirTagEpson(ATag, ECF);
    if (MarcaEscECFDaruma(MarcaECF))
        return TraduzirTagDaruma(ATag);
    return ECF->TVOZaECFClass::TraduzirTag(ATag);
}

QByteArray TraduzirTagBlocoEscECF(const QString& MarcaECF, const QByteArray& ATag, const QByteArray& Conteudo,
                                  TVOZaECFClass* ECF)
{
    QByteArray r;
    if (MarcaEscECFBematech(MarcaECF))
        r = TraduzirTagBlocoBematech(ATag, Conteudo, ECF);
    else if (MarcaEscECFEpson(MarcaECF))
        r = TraduzirTagBlocoEpson(ATag, Conteudo, ECF);
    else if (MarcaEscECFDaruma(MarcaECF))
        r = TraduzirTagBlocoDaruma(ATag, Conteudo, ECF);
    else
        r = ECF->TVOZaECFClass::TraduzirTagBloco(ATag, Conteudo);
    if (MarcaEscECFDaruma(MarcaECF))
        return r;
    const bool epson = MarcaEscECFEpson(MarcaECF);
    QByteArray escapado;
    escapado.reserve(r.size() * 2);
    for (const char c : r) {
        if (c == '\0' || c == '\n' || (epson && c == '\r'))
            escapado += '\x1B';
        escapado += c;
    }
    return escapado;
}

QString ArqMemoriaEscECF(const QString& NomeArqMemoria, const QString& PastaPrograma, const QString& NumECF)
{
    if (!NomeArqMemoria.isEmpty())
        return NomeArqMemoria;
    const QString numero = NumECF.trimmed().rightJustified(3, QLatin1Char('0'), true);
    QString pasta = PastaPrograma;
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta + QStringLiteral("VOZaECFEscECF") + numero + QStringLiteral(".txt");
}

bool MemoriaEscECFValida(const TVOZaInformacoes& Memoria, const std::optional<plat::Decimal>& VendaBrutaECF)
{
    const TVOZaInformacao* venda = Memoria.FindFieldByName(QStringLiteral("VendaBruta"));
    if (!venda || !VendaBrutaECF)
        return false;
    return venda->AsFloat() == *VendaBrutaECF;
}

void GuardarVendaBrutaEscECF(TVOZaInformacoes& Memoria, const plat::Decimal& VendaBruta)
{
    const plat::Decimal centavos =
        (VendaBruta * plat::Decimal(100)).arredondado(0, plat::Decimal::Arredondamento::MeioParaCima);
    const QString texto = QString::number(centavos.parteInteira());
    if (TVOZaInformacao* venda = Memoria.FindFieldByName(QStringLiteral("VendaBruta")))
        venda->SetAsString(texto);
    else
        Memoria.AddField(QStringLiteral("VendaBruta"), texto);
}

void GravarArqMemoriaEscECF(const TVOZaInformacoes& Memoria, const QString& Arquivo)
{
    // The save keeps the mode of the file it replaces, so a file born owner-only stays so and no
    // copy of the receipt is ever readable by others, not even for a moment.
    if (!QFileInfo::exists(Arquivo)) {
        const int fd = ::open(QFile::encodeName(Arquivo).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    QFile::setPermissions(Arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Memoria.SaveToFile(Arquivo);
    QFile::setPermissions(Arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
