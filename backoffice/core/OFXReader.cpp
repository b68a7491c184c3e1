#include "OFXReader.h"

#include <Abortar.h>
#include <VOZaPosPrinter.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

TOFXReader::TOFXReader(QObject*) {}

TOFXReader::~TOFXReader() = default;

QString TOFXReader::Decodificar(const QByteArray& dados)
{
    if (dados.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringDecoder::Utf8).decode(dados.mid(3));
    if (dados.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(dados.mid(2));
    if (dados.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(dados.mid(2));
    return TVOZaPosPrinter::AnsiParaTexto(dados);
}

QString TOFXReader::ValorLinha(const QString& linha)
{
    const QString t = linha.trimmed();
    const qsizetype abre = t.indexOf(QLatin1Char('>'));
    if (abre < 0)
        return {};
    const qsizetype fecha = t.indexOf(QLatin1String("</"));
    if (fecha < 0)
        return t.mid(abre + 1);
    return fecha > abre ? t.mid(abre + 1, fecha - abre - 1) : QString();
}

namespace {

bool tem(const QString& linha, QLatin1String tag)
{
    return linha.contains(tag, Qt::CaseInsensitive);
}

int parte(const QString& v, int inicio, int tamanho)
{
    bool ok = false;
    const int n = v.mid(inicio, tamanho).toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

bool TOFXReader::Import()
{
    m_itens.clear();
    Incompleto = false;
    const QFileInfo info(OFXFile);
    if (!info.exists() || !info.isFile())
        throw plat::Erro(QStringLiteral("File not found!"));
    if (info.size() > TamanhoMaximo)
        return false;
    QFile f(OFXFile);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::Erro(QStringLiteral("File not found!"));
    const QString texto = Decodificar(f.read(TamanhoMaximo + 1));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    for (QString& l : linhas)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);

    bool iniciado = false;
    const qsizetype total = linhas.size();
    for (qsizetype i = 0; i < total; ++i) {
        const QString& linha = linhas.at(i);
        if (!iniciado) {
            if (!tem(linha, QLatin1String("<OFX>")) && !tem(linha, QLatin1String("<OFC>")))
                continue;
            iniciado = true;
        }
        if (tem(linha, QLatin1String("<STMTTRN>"))) {
            m_itens.push_back(std::make_unique<TOFXItem>());
            TOFXItem& item = *m_itens.back();
            qsizetype j = i;
            // The opening line is not read for the transaction's tags; the closing one is.
            while (!tem(linhas.at(j), QLatin1String("</STMTTRN>"))) {
                if (j + 1 >= total) {
                    Incompleto = true;
                    break;
                }
                ++j;
                const QString& l = linhas.at(j);
                const QString v = ValorLinha(l);
                if (tem(l, QLatin1String("<TRNTYPE>")))
                    item.MovType = v == QLatin1String("0") || v == QLatin1String("CREDIT") ? QStringLiteral("C")
                                   : v == QLatin1String("1") || v == QLatin1String("DEBIT") ? QStringLiteral("D")
                                                                                            : QStringLiteral("OTHER");
                if (tem(l, QLatin1String("<DTPOSTED>"))) {
                    const QDate d(parte(v, 0, 4), parte(v, 4, 2), parte(v, 6, 2));
                    if (!d.isValid())
                        throw plat::Erro(QStringLiteral("Data de movimento inválida na linha %1: \"%2\"").arg(j + 1).arg(v));
                    item.MovDate = d;
                }
                if (tem(l, QLatin1String("<FITID>")))
                    item.ID = v;
                if (tem(l, QLatin1String("<CHKNUM>")) || tem(l, QLatin1String("<CHECKNUM>")))
                    item.Document = v;
                if (tem(l, QLatin1String("<MEMO>")))
                    item.Description = v;
                if (tem(l, QLatin1String("<TRNAMT>")))
                    item.Value = v;
            }
            i = j;
            continue;
        }
        const QString v = ValorLinha(linha);
        if (tem(linha, QLatin1String("<BANKID>")))
            BankID = v;
        if (tem(linha, QLatin1String("<BRANCHID>")))
            BranchID = v;
        if (tem(linha, QLatin1String("<ACCTID>")))
            AccountID = v;
        if (tem(linha, QLatin1String("<ACCTTYPE>")))
            AccountType = v;
        if (tem(linha, QLatin1String("<LEDGER>")) || tem(linha, QLatin1String("<BALAMT>")))
            FinalBalance = v;
    }
    return iniciado;
}
