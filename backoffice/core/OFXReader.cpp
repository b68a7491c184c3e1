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

namespace {

const QLatin1String kCData("<![CDATA[");

// One tag of the file with the value that follows it.
struct TMarca {
    QString nome;  // upper case, without "<", "/" and ">"
    bool fechamento = false;
    QString valor;
    qsizetype linha = 0;  // 1-based line of its "<"
};

// The tags of a statement in file order. A value is the text after a tag's ">" up to the next tag or
// the end of its line: so a tag on a line of its own, a closed leaf of OFX 2 and an unclosed leaf of
// OFX 1 followed by the next tag on the same line read alike. A value cut by the end of its line or
// by the next opening tag loses its trailing blanks; one cut by a closing tag keeps them, as a tag
// alone on its line always read. A "<" that opens no tag (not followed by a letter, "/", "?" or "!",
// or without its ">" on the line) is text of the value, and CDATA gives its content, which may hold
// anything up to "]]>", line breaks too.
class TMarcas {
public:
    explicit TMarcas(const QString& texto)
        : m_t(texto), m_d(reinterpret_cast<const char16_t*>(texto.constData())), m_n(texto.size())
    {
    }

    bool proxima(TMarca& m)
    {
        for (;;) {
            const qsizetype abre = m_t.indexOf(QLatin1Char('<'), m_pos);
            if (abre < 0)
                return false;
            if (cdata(abre)) {
                // Outside a value CDATA is text of no tag: nothing in it is read as one.
                QString ignorado;
                irPara(lerCData(abre, ignorado));
                continue;
            }
            const qsizetype fecha = fimDaMarca(abre);
            if (fecha < 0) {
                irPara(abre + 1);
                continue;
            }
            irPara(abre);
            m.linha = m_linha;
            m.fechamento = m_t.at(abre + 1) == QLatin1Char('/');
            const qsizetype nome = abre + (m.fechamento ? 2 : 1);
            m.nome = m_t.mid(nome, fecha - nome).trimmed().toUpper();
            m.valor.clear();
            irPara(lerValor(fecha + 1, m.valor));
            return true;
        }
    }

private:
    bool inicioDeMarca(qsizetype i) const
    {
        if (i + 1 >= m_n || m_d[i] != u'<')
            return false;
        const char16_t c = m_d[i + 1];
        return QChar(c).isLetter() || c == u'/' || c == u'?' || c == u'!';
    }

    static bool fimDeLinha(char16_t c) { return c == u'\n' || c == u'\r'; }

    qsizetype fimDaLinha(qsizetype i) const
    {
        while (i < m_n && !fimDeLinha(m_d[i]))
            ++i;
        return i;
    }

    // The ">" that ends the tag opened at `abre`, on the same line; -1 when no tag opens there.
    qsizetype fimDaMarca(qsizetype abre) const
    {
        if (!inicioDeMarca(abre))
            return -1;
        for (qsizetype i = abre + 1; i < m_n; ++i) {
            const char16_t c = m_d[i];
            if (c == u'>')
                return i;
            if (fimDeLinha(c) || c == u'<')
                return -1;
        }
        return -1;
    }

    bool cdata(qsizetype i) const { return i < m_n && QStringView(m_t).mid(i).startsWith(kCData); }

    // Appends the content of the CDATA section at `i` to `valor`; the position after it. An unclosed
    // one runs to the end of its line, as any other value.
    qsizetype lerCData(qsizetype i, QString& valor)
    {
        const qsizetype inicio = i + kCData.size();
        // The scan only moves forward: a "]]>" found, or found missing, serves the later sections
        // too, so a file of many unclosed ones is still read in one pass.
        if (!m_buscouCData || (m_fimCData >= 0 && m_fimCData < inicio)) {
            m_buscouCData = true;
            m_fimCData = m_t.indexOf(QLatin1String("]]>"), inicio);
        }
        const qsizetype fim = m_fimCData;
        if (fim >= 0) {
            valor += QStringView(m_t).mid(inicio, fim - inicio);
            return fim + 3;
        }
        const qsizetype j = fimDaLinha(inicio);
        valor += QStringView(m_t).mid(inicio, j - inicio);
        return j;
    }

    // Reads the value that starts at `i` into `valor`; the position after it.
    qsizetype lerValor(qsizetype i, QString& valor)
    {
        for (;;) {
            if (cdata(i)) {
                i = lerCData(i, valor);
                continue;
            }
            qsizetype j = i;
            while (j < m_n && !fimDeLinha(m_d[j]) && (m_d[j] != u'<' || (!cdata(j) && fimDaMarca(j) < 0)))
                ++j;
            QStringView texto = QStringView(m_t).mid(i, j - i);
            if (cdata(j)) {
                valor += texto;
                i = j;
                continue;
            }
            const bool antesDeFechamento = j + 1 < m_n && m_d[j] == u'<' && m_d[j + 1] == u'/';
            if (!antesDeFechamento)
                while (!texto.isEmpty() && texto.back().isSpace())
                    texto.chop(1);
            valor += texto;
            return j;
        }
    }

    void irPara(qsizetype i)
    {
        m_linha += QStringView(m_t).mid(m_pos, i - m_pos).count(QLatin1Char('\n'));
        m_pos = i;
    }

    const QString& m_t;
    const char16_t* const m_d;
    const qsizetype m_n;
    qsizetype m_pos = 0;
    qsizetype m_linha = 1;
    bool m_buscouCData = false;
    qsizetype m_fimCData = -1;  // the "]]>" the last search found, -1 for none
};

int parte(const QString& v, int inicio, int tamanho)
{
    bool ok = false;
    const int n = v.mid(inicio, tamanho).toInt(&ok);
    return ok ? n : 0;
}

void LerCampoMovimento(TOFXItem& item, const TMarca& m)
{
    const QString& v = m.valor;
    if (m.nome == QLatin1String("TRNTYPE"))
        item.MovType = v == QLatin1String("0") || v == QLatin1String("CREDIT") ? QStringLiteral("C")
                       : v == QLatin1String("1") || v == QLatin1String("DEBIT") ? QStringLiteral("D")
                                                                                : QStringLiteral("OTHER");
    else if (m.nome == QLatin1String("DTPOSTED")) {
        const QDate d(parte(v, 0, 4), parte(v, 4, 2), parte(v, 6, 2));
        if (!d.isValid())
            throw plat::Erro(QStringLiteral("Data de movimento inválida na linha %1: \"%2\"").arg(m.linha).arg(v));
        item.MovDate = d;
    } else if (m.nome == QLatin1String("FITID"))
        item.ID = v;
    else if (m.nome == QLatin1String("CHKNUM") || m.nome == QLatin1String("CHECKNUM"))
        item.Document = v;
    else if (m.nome == QLatin1String("MEMO"))
        item.Description = v;
    else if (m.nome == QLatin1String("TRNAMT"))
        item.Value = v;
}

// What a closed transaction lacks of what the reconciliation needs; empty when it has it all.
QString FaltaNoMovimento(const TOFXItem& item)
{
    const bool semValor = item.Value.trimmed().isEmpty();
    const bool semData = !item.MovDate.isValid();
    if (semValor && semData)
        return QStringLiteral("sem valor (<TRNAMT>) e sem data (<DTPOSTED>)");
    if (semValor)
        return QStringLiteral("sem valor (<TRNAMT>)");
    if (semData)
        return QStringLiteral("sem data (<DTPOSTED>)");
    return {};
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

    // The SGML header lines hold no tag; an XML file's declarations are tags of no interest.
    bool iniciado = false;
    TOFXItem* item = nullptr;
    qsizetype linhaDoMovimento = 0;
    TMarcas marcas(texto);
    TMarca m;
    while (marcas.proxima(m)) {
        if (!iniciado) {
            if (m.fechamento || (m.nome != QLatin1String("OFX") && m.nome != QLatin1String("OFC")))
                continue;
            iniciado = true;
        }
        if (item) {
            if (!m.fechamento)
                LerCampoMovimento(*item, m);
            else if (m.nome == QLatin1String("STMTTRN")) {
                const QString falta = FaltaNoMovimento(*item);
                if (!falta.isEmpty()) {
                    m_itens.clear();
                    throw plat::Erro(QStringLiteral("Movimento %1 na linha %2 do arquivo %3")
                                         .arg(falta)
                                         .arg(linhaDoMovimento)
                                         .arg(OFXFile));
                }
                item = nullptr;
            }
            continue;
        }
        if (m.fechamento)
            continue;
        if (m.nome == QLatin1String("STMTTRN")) {
            m_itens.push_back(std::make_unique<TOFXItem>());
            item = m_itens.back().get();
            linhaDoMovimento = m.linha;
        } else if (m.nome == QLatin1String("BANKID"))
            BankID = m.valor;
        else if (m.nome == QLatin1String("BRANCHID"))
            BranchID = m.valor;
        else if (m.nome == QLatin1String("ACCTID"))
            AccountID = m.valor;
        else if (m.nome == QLatin1String("ACCTTYPE"))
            AccountType = m.valor;
        else if (m.nome == QLatin1String("LEDGER") || m.nome == QLatin1String("BALAMT"))
            FinalBalance = m.valor;
    }
    Incompleto = item != nullptr;
    return iniciado;
}
