/*
 * Loads a semicolon-separated table of tax rates, searches it, exports it in several formats and
 * asks a web service for the rates of one product or service. The AbrirTabela overloads and
 * DownloadTabela put the text lines in Arquivo, and CarregarItens turns them into the records of
 * m_itens. Procurar and Exportar read those records and throw while there are none. The API_
 * methods do not use the table: they check the settings and arguments, send an https query through
 * the inherited HTTPGet and fill a result from the JSON.
 */
#include "VOZaIBPTax.h"

#include "VOZaValidador.h"

#include <Arquivos.h>
#include <EscapeXML.h>
#include <TextoAnsi.h>

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Columns of a data row: code, exception, table, description, four rates, start and end of
// validity, key, version and source.
constexpr int kCampos = 13;

const QString& msgNaoAberta()
{
    static const QString m = QStringLiteral("Tabela de itens ainda não foi aberta!");
    return m;
}

// Left-aligned in `largura` characters, padded with `c`, a longer text cut: a field of the text
// export's fixed-width records, where a line break of a description would end the record.
QString esquerda(const QString& t, int largura, QChar c = QLatin1Char(' '))
{
    return plat::CampoLarguraFixa(t).left(largura).leftJustified(largura, c);
}

// Right-aligned counterpart of "esquerda": "420" in four places with "0" gives "0420".
QString direita(const QString& t, int largura, QChar c)
{
    return plat::CampoLarguraFixa(t).left(largura).rightJustified(largura, c);
}

// The shortest form in the Brazilian way, for the HTML table.
QString decimalCurtoBrasil(const plat::Decimal& v)
{
    QString t = TVOZaIBPTax::DecimalCurto(v);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

void gravarAnsi(const QString& arquivo, const QString& texto)
{
    // Blank text writes nothing and leaves an existing file as it is.
    if (texto.trimmed().isEmpty())
        return;
    // Unbuffered, so that a short write is seen before the rename.
    QSaveFile f(arquivo);
    // Converted before writing, so the count of written bytes is compared with the ANSI length and
    // not with the number of characters. QSaveFile puts the new file in place only at commit, so a
    // failure before that keeps the old one.
    const QByteArray bytes = plat::TextoParaAnsi(texto);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size() || !f.commit()) {
        // Read before cancelWriting, while the reason of the failure is still that of the write.
        const QString erro = f.errorString();
        f.cancelWriting();
        throw EVOZaIBPTax(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, erro));
    }
}

}  // namespace

TVOZaIBPTaxRegistro* TVOZaIBPTaxRegistros::New()
{
    // Each record has its own allocation, so the returned pointer stays good while the list grows.
    // The list keeps ownership.
    m_itens.push_back(std::make_unique<TVOZaIBPTaxRegistro>());
    return m_itens.back().get();
}

TVOZaIBPTax::TVOZaIBPTax(QObject* AOwner) : TVOZaHTTP(AOwner) {}

TVOZaIBPTax::~TVOZaIBPTax() = default;

// --- reading ------------------------------------------------------------------------------------------

QString TVOZaIBPTax::DecodificarArquivo(const QByteArray& ABytes)
{
    // The byte order mark decides: three bytes for UTF-8, two for UTF-16 in either order. A file
    // without a mark is read as ANSI, so UTF-8 has to carry its mark to be recognised.
    if (ABytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(ABytes.mid(3));
    if (ABytes.startsWith("\xFF\xFE") || ABytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(ABytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return d.decode(ABytes.mid(2));
    }
    return plat::AnsiParaTexto(ABytes);
}

QStringList TVOZaIBPTax::SepararLinhas(const QString& ATexto)
{
    // "\r\n", a lone "\r" and a lone "\n" each end a line. Blank lines in the middle are kept, so
    // positions match the file, but a final line end adds no empty line: "a\r\n\r\nb\r\n" gives
    // "a", "" and "b".
    QStringList linhas;
    qsizetype inicio = 0;
    const qsizetype n = ATexto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = ATexto.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        linhas << ATexto.mid(inicio, i - inicio);
        if (c == QLatin1Char('\r') && i + 1 < n && ATexto.at(i + 1) == QLatin1Char('\n'))
            ++i;
        inicio = i + 1;
    }
    if (inicio < n)
        linhas << ATexto.mid(inicio);
    return linhas;
}

QStringList TVOZaIBPTax::SepararCampos(const QString& ALinha)
{
    // A semicolon inside quotation marks belongs to the field: a;"b;c";d gives three fields. An
    // empty line gives one empty field, and a semicolon at the end gives a last empty one.
    QStringList campos;
    const qsizetype n = ALinha.size();
    qsizetype p = 0;
    for (;;) {
        // Spaces and control characters before a field are skipped, except before the first one,
        // which keeps them.
        if (!campos.isEmpty())
            while (p < n && ALinha.at(p).unicode() <= ' ')
                ++p;
        QString campo;
        if (p < n && ALinha.at(p) == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                // Two quotation marks in a row stand for one: "a""b" gives a"b. A single one
                // closes the field, and a field never closed runs to the end of the line.
                if (ALinha.at(p) == QLatin1Char('"')) {
                    if (p + 1 < n && ALinha.at(p + 1) == QLatin1Char('"')) {
                        campo += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                campo += ALinha.at(p++);
            }
            campos << campo;
            // What follows the closing quotation mark up to the separator is a field of its own.
            if (p < n && ALinha.at(p) != QLatin1Char(';')) {
                // "a"b;c gives three fields, a, b and c, so such a row has one column too many and
                // CarregarItens refuses it.
                const qsizetype fim = ALinha.indexOf(QLatin1Char(';'), p);
                campos << ALinha.mid(p, (fim < 0 ? n : fim) - p);
                p = fim < 0 ? n : fim;
            }
        } else {
            const qsizetype fim = ALinha.indexOf(QLatin1Char(';'), p);
            campos << ALinha.mid(p, (fim < 0 ? n : fim) - p);
            p = fim < 0 ? n : fim;
        }
        // Going round again after a separator at the very end is what produces the last empty
        // field.
        if (p < n && ALinha.at(p) == QLatin1Char(';')) {
            ++p;
            continue;
        }
        break;
    }
    return campos;
}

plat::Decimal TVOZaIBPTax::LerPercentual(const QString& ATexto)
{
    // Both "4,20" and "4.20" are accepted. Empty or unreadable text gives 0 without a report, so
    // the caller cannot tell it from a real zero rate.
    QString t = ATexto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const plat::Decimal v = plat::Decimal::deTexto(t, &ok);
    return ok ? v : plat::Decimal();
}

QDate TVOZaIBPTax::LerData(const QString& ATexto)
{
    // Day first, with "/" or "-": "01/07/24" is 1 July 2024, as two-digit years belong to 2000 to
    // 2099. Another form gives a null date, and an impossible day such as 31/02 an invalid one.
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2})[/-](\\d{1,2})[/-](\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = forma.match(ATexto.trimmed());
    if (!m.hasMatch())
        return QDate();
    int ano = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        ano += 2000;
    return QDate(ano, m.captured(2).toInt(), m.captured(1).toInt());
}

QString TVOZaIBPTax::DecimalCurto(const plat::Decimal& AValor)
{
    QString s = AValor.paraTexto();
    // Zeros are cut only after a decimal point: "4.20" gives "4.2" and "10.00" gives "10", while a
    // plain "100" must keep its zeros.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A small negative such as "-0.00" is cut down to "-0", which is shown without its sign.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

int TVOZaIBPTax::CarregarItens()
{
    // Thrown before anything is cleared, so a table loaded earlier is still there. Later errors
    // come after the clearing.
    if (Arquivo.isEmpty())
        throw EVOZaIBPTax(QStringLiteral("Arquivo de itens não foi baixado!"));
    m_versao.clear();
    Fonte.clear();
    m_chave.clear();
    m_vigenciaInicio = QDate();
    m_vigenciaFim = QDate();
    m_itens.Clear();

    // The table's own data come from its first row, so a file of the header alone has no table.
    if (Arquivo.size() < 2)
        throw EVOZaIBPTax(QStringLiteral("Linha 2: o arquivo não tem linhas de dados, só o cabeçalho!"));
    const QStringList primeira = SepararCampos(Arquivo.at(1));
    if (primeira.size() == kCampos) {
        m_vigenciaInicio = LerData(primeira.at(8));
        m_vigenciaFim = LerData(primeira.at(9));
        m_chave = primeira.at(10);
        m_versao = primeira.at(11);
        Fonte = primeira.at(12);
    }

    // Without a handler, refused rows are skipped silently; the return value tells how many were
    // accepted.
    const auto reportar = [this](const QString& linha, const QString& erro) {
        if (OnErroImportacao)
            OnErroImportacao(linha, erro);
    };
    for (int n = 1; n < Arquivo.size(); ++n) {
        const QString& linha = Arquivo.at(n);
        const QStringList campos = SepararCampos(linha);
        // Ends the load, unlike the problems below, which skip one row. A blank line counts here
        // too, since it has a single field. Records added before it stay in the list.
        if (campos.size() < 3)
            throw EVOZaIBPTax(QStringLiteral("Linha %1: registro com menos de três campos!").arg(n + 1));
        const QString tabela = campos.at(2).trimmed();
        // Tested before the number of columns, so a row of separators alone is reported as blank
        // whatever its length.
        if (tabela.isEmpty()) {
            reportar(linha, QStringLiteral("Linha %1: Registro inválido, registro em branco!").arg(n));
            continue;
        }
        if (campos.size() != kCampos) {
            reportar(linha, QStringLiteral("Linha %1: Registro inválido, quantidade de colunas \"%2\" diferente do "
                                           "esperado \"%3\"!")
                                .arg(n)
                                .arg(campos.size())
                                .arg(kCampos));
            continue;
        }
        // toInt gives 0 for text that is no number, so the range alone would not be enough to
        // refuse it.
        bool ok = false;
        const int codigoTabela = tabela.toInt(&ok);
        if (!ok || codigoTabela < tabNCM || codigoTabela > tabLST) {
            reportar(linha, QStringLiteral("Linha %1: '%2' não é um código de tabela válido").arg(n + 1).arg(tabela));
            continue;
        }
        // Created only after the checks, so a refused row leaves no half-filled record behind.
        TVOZaIBPTaxRegistro* r = m_itens.New();
        r->NCM = campos.at(0);
        r->Excecao = campos.at(1);
        r->Tabela = TVOZaIBPTaxTabela(codigoTabela);
        r->Descricao = campos.at(3);
        r->FederalNacional = LerPercentual(campos.at(4));
        r->FederalImportado = LerPercentual(campos.at(5));
        r->Estadual = LerPercentual(campos.at(6));
        r->Municipal = LerPercentual(campos.at(7));
    }
    // Can be 0 without an exception, when the rows were all refused.
    return m_itens.Count();
}

bool TVOZaIBPTax::AbrirTabela(const QString& AFileName)
{
    // A name loads that file. Without one, lines already in Arquivo are not read again and only
    // the records are counted; when Arquivo is empty too, the table is downloaded.
    if (!AFileName.trimmed().isEmpty()) {
        if (!QFile::exists(AFileName))
            throw EVOZaIBPTax(QStringLiteral("Arquivo informado \"%1\" não encontrando!").arg(AFileName));
        QString erro;
        // Reading is limited to kTamanhoMaximoArquivo; no value back means the file could not be
        // read, with the reason in "erro".
        const std::optional<QByteArray> dados = plat::LerArquivoAte(AFileName, kTamanhoMaximoArquivo, &erro);
        if (!dados)
            throw EVOZaIBPTax(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(AFileName, erro));
        Arquivo = SepararLinhas(DecodificarArquivo(*dados));
        CarregarItens();
    } else if (Arquivo.isEmpty()) {
        if (URLDownload.trimmed().isEmpty())
            throw EVOZaIBPTax(QStringLiteral("URL para download da tabela IBPT não foi informada!"));
        DownloadTabela();
    }
    return m_itens.Count() > 0;
}

bool TVOZaIBPTax::AbrirTabela(QIODevice& AStream)
{
    Arquivo.clear();
    // Reads from the stream's current position to its end, so the caller opens and positions it.
    // An empty stream gives no lines and CarregarItens throws.
    Arquivo = SepararLinhas(DecodificarArquivo(AStream.readAll()));
    CarregarItens();
    return m_itens.Count() > 0;
}

bool TVOZaIBPTax::AbrirTabela(const QStringList* ALinhas)
{
    if (!ALinhas)
        throw EVOZaIBPTax(QStringLiteral("TStringList não pode ser vazio!"));
    // Joined and split again, so an entry that itself contains line breaks becomes several rows.
    Arquivo = SepararLinhas(ALinhas->join(QLatin1String("\r\n")));
    CarregarItens();
    return m_itens.Count() > 0;
}

bool TVOZaIBPTax::DownloadTabela()
{
    if (URLDownload.trimmed().isEmpty())
        throw EVOZaIBPTax(QStringLiteral("URL do arquivo .csv não foi informado em \"URLDownload!\""));
    // Throws for a final answer other than 200, and Arquivo then still holds its earlier lines.
    HTTPGet(URLDownload);
    Arquivo = RespHTTP();
    CarregarItens();
    // Reached whenever nothing was thrown, even with no record accepted; AbrirTabela checks the
    // count itself.
    return true;
}

// --- search -------------------------------------------------------------------------------------------

void TVOZaIBPTax::VerificarAberta() const
{
    // A table whose rows were all refused also counts as not opened.
    if (m_itens.Count() == 0)
        throw EVOZaIBPTax(msgNaoAberta());
}

namespace {

bool codigoConfere(const QString& codigoLinha, const QString& procurado, bool parcial)
{
    // In a partial search the text may be anywhere in the row's code, so "2203" finds "22030000"
    // and also a code with 2203 in the middle. An empty text then matches the first row tried.
    const QString a = codigoLinha.trimmed();
    const QString b = procurado.trimmed();
    return parcial ? a.contains(b) : a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

const TVOZaIBPTaxRegistro* TVOZaIBPTax::Procurar(const QString& ACodigo, const QString& AEX, TVOZaIBPTaxTabela ATabela,
                                                 bool BuscaParcial) const
{
    // Goes through the records in file order and returns the first match. The exception and the
    // table must agree even when the code is searched in part. The pointer belongs to m_itens and
    // is good until the next load clears the list; null means not found.
    VerificarAberta();
    for (int i = 0; i < m_itens.Count(); ++i) {
        const TVOZaIBPTaxRegistro* r = m_itens.Items(i);
        if (codigoConfere(r->NCM, ACodigo, BuscaParcial) &&
            r->Excecao.trimmed().compare(AEX.trimmed(), Qt::CaseInsensitive) == 0 && r->Tabela == ATabela)
            return r;
    }
    return nullptr;
}

bool TVOZaIBPTax::Procurar(const QString& ACodigo, QString& ex, QString& descricao, int& tabela,
                           plat::Decimal& aliqFedNac, plat::Decimal& aliqFedImp, plat::Decimal& aliqEstadual,
                           plat::Decimal& aliqMunicipal, bool BuscaParcial) const
{
    // Compares the code only, so the first row wins whatever its exception and table, and both are
    // given back. When the result is false the output arguments keep their values.
    VerificarAberta();
    for (int i = 0; i < m_itens.Count(); ++i) {
        const TVOZaIBPTaxRegistro* r = m_itens.Items(i);
        if (!codigoConfere(r->NCM, ACodigo, BuscaParcial))
            continue;
        ex = r->Excecao;
        descricao = r->Descricao;
        tabela = int(r->Tabela);
        aliqFedNac = r->FederalNacional;
        aliqFedImp = r->FederalImportado;
        aliqEstadual = r->Estadual;
        aliqMunicipal = r->Municipal;
        return true;
    }
    return false;
}

// --- export -------------------------------------------------------------------------------------------

QString TVOZaIBPTax::TextoDelimitado(const QString& ADelimitador, bool AQuoted) const
{
    QString texto;
    // The delimiter follows each value, the last one included, so a row ends with a delimiter
    // before the line break. The exDSV export joins its values instead and has none there.
    const auto valor = [&](const QString& v) {
        texto += AQuoted ? QLatin1Char('"') + v + QLatin1Char('"') : v;
        texto += ADelimitador;
    };
    for (int i = 0; i < m_itens.Count(); ++i) {
        const TVOZaIBPTaxRegistro* r = m_itens.Items(i);
        valor(r->NCM);
        valor(r->Excecao);
        valor(QString::number(int(r->Tabela)));
        valor(DecimalCurto(r->FederalNacional));
        valor(DecimalCurto(r->FederalImportado));
        valor(DecimalCurto(r->Estadual));
        valor(DecimalCurto(r->Municipal));
        valor(r->Descricao);
        texto += QLatin1String("\r\n");
    }
    return texto;
}

QString TVOZaIBPTax::TextoExportacao(TVOZaIBPTaxExporta ATipo) const
{
    QString texto;
    // The fixed-width export writes rates in hundredths and without a decimal point: 4.2 becomes
    // 420 and is stored as "0420".
    const plat::Decimal cem(100);
    switch (ATipo) {
    case exTXT:
        for (int i = 0; i < m_itens.Count(); ++i) {
            const TVOZaIBPTaxRegistro* r = m_itens.Items(i);
            // A record has 429 characters before the line break: 10, 2 and 1 here, four rates of
            // 4, and 400 of description. Readers find the fields by position, so a changed width
            // moves all that follow it.
            texto += esquerda(r->NCM, 10) + esquerda(r->Excecao, 2) + esquerda(QString::number(int(r->Tabela)), 1);
            for (const plat::Decimal& v : {r->FederalNacional, r->FederalImportado, r->Estadual, r->Municipal})
                texto += direita(DecimalCurto(v * cem), 4, QLatin1Char('0'));
            texto += esquerda(r->Descricao, 400) + QLatin1String("\r\n");
        }
        break;
    case exCSV:
        texto = TextoDelimitado(QStringLiteral(";"), true);
        break;
    case exDSV:
        for (int i = 0; i < m_itens.Count(); ++i) {
            // The same columns in the same order as TextoDelimitado, with the description last.
            const TVOZaIBPTaxRegistro* r = m_itens.Items(i);
            const QStringList valores = {r->NCM,
                                         r->Excecao,
                                         QString::number(int(r->Tabela)),
                                         DecimalCurto(r->FederalNacional),
                                         DecimalCurto(r->FederalImportado),
                                         DecimalCurto(r->Estadual),
                                         DecimalCurto(r->Municipal),
                                         r->Descricao};
            QStringList citados;
            for (const QString& v : valores)
                citados << QLatin1Char('"') + v + QLatin1Char('"');
            texto += citados.join(QLatin1Char(',')) + QLatin1String("\r\n");
        }
        break;
    case exXML:
        texto = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><IBPTax>");
        for (int i = 0; i < m_itens.Count(); ++i) {
            const TVOZaIBPTaxRegistro* r = m_itens.Items(i);
            // The eight values go in with one arg call, so a "%1" inside a description is not
            // replaced by another value.
            texto += QStringLiteral("<imposto><ncm>%1</ncm><ex>%2</ex><tabela>%3</tabela><aliqFedNac>%4</aliqFedNac>"
                                    "<aliqFedImp>%5</aliqFedImp><aliqEst>%6</aliqEst><aliqMun>%7</aliqMun>"
                                    "<descricao>%8</descricao></imposto>")
                         .arg(r->NCM, r->Excecao, QString::number(int(r->Tabela)), DecimalCurto(r->FederalNacional),
                              DecimalCurto(r->FederalImportado), DecimalCurto(r->Estadual), DecimalCurto(r->Municipal),
                              plat::EscaparXML(r->Descricao, plat::EscapeXML::Cinco));
        }
        texto += QStringLiteral("</IBPTax>\r\n");
        break;
    case exHTML: {
        const QString nl = QStringLiteral("\r\n");
        texto = QStringLiteral("<html>") + nl + QStringLiteral("<head>") + nl +
                QStringLiteral("<title>Tabela Imposto no Cupom</title>") + nl + QStringLiteral("<style type=\"text/css\">") +
                nl + QStringLiteral("body { font-family: Arial; }") + nl +
                QStringLiteral("th { color: #FFFFFF; background-color: #000000; font-size: 8pt; }") + nl +
                QStringLiteral("td { font-size: 8pt; }") + nl +
                QStringLiteral("tr.impar { background-color: #DCDCDC; }") + nl + QStringLiteral("</style>") + nl +
                QStringLiteral("</head>") + nl + QStringLiteral("<body>") + nl + QStringLiteral("<table>") + nl +
                QStringLiteral("<tr>") + nl;
        // These titles have accents and are stored as UTF-8; read as Latin-1, each accented letter
        // would become two characters.
        for (const char* cabecalho : {"NCM", "Exceção", "Tabela", "Aliq. Federal Nacional", "Aliq. Federal Importado",
                                      "Aliq. Estadual", "Aliq. Municipal", "Descrição"})
            texto += QStringLiteral("<th>") + QString::fromUtf8(cabecalho) + QStringLiteral("</th>") + nl;
        texto += QStringLiteral("</tr>") + nl;
        for (int i = 0; i < m_itens.Count(); ++i) {
            const TVOZaIBPTaxRegistro* r = m_itens.Items(i);
            // The first row counts as row 1, an odd one.
            texto += (i % 2 == 0 ? QStringLiteral("<tr class=\"impar\">") : QStringLiteral("<tr>")) + nl;
            // Rates have a decimal comma here, unlike in the other formats. The description is
            // escaped so that "<" or "&" in it does not break the page.
            for (const QString& v : {r->NCM, r->Excecao, QString::number(int(r->Tabela)),
                                     decimalCurtoBrasil(r->FederalNacional), decimalCurtoBrasil(r->FederalImportado),
                                     decimalCurtoBrasil(r->Estadual), decimalCurtoBrasil(r->Municipal),
                                     plat::EscaparXML(r->Descricao, plat::EscapeXML::Cinco)})
                texto += QStringLiteral("<td>") + v + QStringLiteral("</td>") + nl;
            texto += QStringLiteral("</tr>") + nl;
        }
        texto += QStringLiteral("</table>") + nl + QStringLiteral("</body>") + nl + QStringLiteral("</html>") + nl;
        break;
    }
    }
    return texto;
}

void TVOZaIBPTax::Exportar(const QString& AArquivo, TVOZaIBPTaxExporta ATipo) const
{
    // Checked before the file is touched, so exporting without a table does not replace an
    // existing file.
    VerificarAberta();
    gravarAnsi(AArquivo, TextoExportacao(ATipo));
}

void TVOZaIBPTax::Exportar(const QString& AArquivo, const QString& ADelimitador, bool AQuoted) const
{
    // Same rule as above; here the caller chooses the delimiter and whether values are quoted.
    VerificarAberta();
    gravarAnsi(AArquivo, TextoDelimitado(ADelimitador, AQuoted));
}

// --- web queries --------------------------------------------------------------------------------------

QHash<QString, QString> TVOZaIBPTax::ConsultarAPI(const QString& ACaminho, const QList<QPair<QString, QString>>& AChaves,
                                                  QString& AJSON)
{
    QStringList partes;
    // Only the values are encoded; the names are sent as given and must be fit for a URL.
    for (const auto& [chave, valor] : AChaves)
        partes << chave + QLatin1Char('=') + AjustaParam(valor);
    QString base = URLBaseAPI.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The query carries the company's token and CNPJ: never in the clear.
    if (!base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        throw EVOZaIBPTax(QStringLiteral("O endereço das consultas ao IBPT deve usar https: %1").arg(MascararURL(base)));
    const QString endereco = plat::AnsiParaTexto(plat::TextoParaAnsi(
        base + ACaminho + QLatin1Char('?') + partes.join(QLatin1Char('&'))));
    // An answer other than 200 throws here, so the parsing below sees only successful replies.
    HTTPGet(endereco);
    AJSON = plat::AnsiParaTexto(plat::TextoParaAnsi(RespHTTP().join(QLatin1String("\r\n"))));

    // Reads a flat JSON object by changing its text: {"Codigo":"22030000","UF":"SP"} becomes the
    // lines Codigo=22030000 and UF=SP. Only a comma followed by a quotation mark starts a new
    // line, so the comma in "4,20" stays. Nested objects are not told apart; AJSON keeps the reply
    // with its punctuation.
    QString plano = AJSON;
    plano.remove(QLatin1Char('{'));
    plano.remove(QLatin1Char('}'));
    plano.replace(QLatin1String(",\""), QLatin1String("\n\""));
    plano.remove(QLatin1Char('"'));
    plano.replace(QLatin1Char(':'), QLatin1Char('='));
    QHash<QString, QString> pares;
    for (const QString& linha : plano.split(QLatin1Char('\n'))) {
        // The first "=" ends the name, so later ones stay in the value. Lines without one are
        // ignored.
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        // Names are kept in small letters, so lookups must use them too; of a repeated name the
        // first value counts.
        const QString nome = linha.left(igual).trimmed().toLower();
        if (!pares.contains(nome))
            pares.insert(nome, linha.mid(igual + 1).trimmed());
    }
    return pares;
}

namespace {

QString valorConsulta(const plat::Decimal& v)
{
    // Rounded to two places and written short with a point: 10.50 goes out as "10.5".
    return TVOZaIBPTax::DecimalCurto(v.arredondado(2));
}

template <typename DTO>
void preencherComum(DTO& r, const QHash<QString, QString>& p)
{
    // Lowers the name to match the keys of ConsultarAPI. A name missing from the reply gives empty
    // text, which LerPercentual reads as 0 and LerData as a null date, so an incomplete reply
    // raises no error.
    const auto texto = [&](const char* nome) { return p.value(QString::fromLatin1(nome).toLower()); };
    r.Codigo = texto("Codigo");
    r.UF = texto("UF");
    r.Descricao = texto("Descricao");
    r.Chave = texto("Chave");
    r.Versao = texto("Versao");
    r.Fonte = texto("Fonte");
    r.Nacional = TVOZaIBPTax::LerPercentual(texto("Nacional"));
    r.Estadual = TVOZaIBPTax::LerPercentual(texto("Estadual"));
    r.Municipal = TVOZaIBPTax::LerPercentual(texto("Municipal"));
    r.Importado = TVOZaIBPTax::LerPercentual(texto("Importado"));
    r.Valor = TVOZaIBPTax::LerPercentual(texto("Valor"));
    r.VigenciaInicio = TVOZaIBPTax::LerData(texto("VigenciaInicio"));
    r.VigenciaFim = TVOZaIBPTax::LerData(texto("VigenciaFim"));
    // Tax amounts keep four decimal places, while the rates above stay as received.
    r.ValorTributoNacional = TVOZaIBPTax::LerPercentual(texto("ValorTributoNacional")).arredondado(4);
    r.ValorTributoEstadual = TVOZaIBPTax::LerPercentual(texto("ValorTributoEstadual")).arredondado(4);
    r.ValorTributoMunicipal = TVOZaIBPTax::LerPercentual(texto("ValorTributoMunicipal")).arredondado(4);
    r.ValorTributoImportado = TVOZaIBPTax::LerPercentual(texto("ValorTributoImportado")).arredondado(4);
}

QString apenasDigitos(const QString& t)
{
    // Takes the punctuation off a CNPJ: "12.345.678/0001-95" gives "12345678000195".
    QString r;
    for (const QChar c : t)
        if (c.isDigit())
            r += c;
    return r;
}

}  // namespace

TVOZaIBPTaxProdutoDTO TVOZaIBPTax::API_ConsultarProduto(const QString& ANCM, const QString& AUF, int AExcecao,
                                                        const QString& ACodigoProprio, const QString& ADescricaoProduto,
                                                        const QString& AUnidadeMedida,
                                                        const plat::Decimal& AValorUnitario, const QString& AGtin)
{
    // All checks come before the request, so a missing setting or argument costs no network call.
    if (Token.trimmed().isEmpty())
        throw EVOZaIBPTax(QStringLiteral("Token não foi configurado no componente VOZaIBPTax."));
    if (CNPJEmpresa.trimmed().isEmpty())
        throw EVOZaIBPTax(QStringLiteral("CNPJ não foi configurado no componente VOZaIBPTax."));
    // ValidarCNPJ returns a message, and an empty one means the number is valid.
    if (!ValidarCNPJ(CNPJEmpresa).isEmpty())
        throw EVOZaIBPTax(QStringLiteral("CNPJ configurado é inválido."));
    if (ANCM.trimmed().isEmpty())
        throw EVOZaIBPTax(QStringLiteral("NCM não foi informado."));
    if (AUF.trimmed().isEmpty())
        throw EVOZaIBPTax(QStringLiteral("UF não foi informado."));
    if (AExcecao < 0)
        throw EVOZaIBPTax(QStringLiteral("Informe 0 quando não houver exceção ou o código da exceção."));

    QList<QPair<QString, QString>> chaves = {
        {QStringLiteral("token"), Token},         {QStringLiteral("cnpj"), apenasDigitos(CNPJEmpresa)},
        {QStringLiteral("codigo"), ANCM},         {QStringLiteral("uf"), AUF},
        {QStringLiteral("ex"), QString::number(AExcecao)}, {QStringLiteral("descricao"), ADescricaoProduto},
        {QStringLiteral("unidadeMedida"), AUnidadeMedida}, {QStringLiteral("valor"), valorConsulta(AValorUnitario)},
        {QStringLiteral("gtin"), AGtin}};
    // Sent only when filled in; the other parameters go even when empty.
    if (!ACodigoProprio.trimmed().isEmpty())
        chaves.append({QStringLiteral("codigoInterno"), ACodigoProprio});

    TVOZaIBPTaxProdutoDTO r;
    // Fills r.JSON as well, so the caller can see the reply behind the values.
    const QHash<QString, QString> pares = ConsultarAPI(QStringLiteral("/api/v1/produtos"), chaves, r.JSON);
    preencherComum(r, pares);
    bool ok = false;
    // A missing or non-numeric "ex" gives 0, the same value that stands for no exception in the
    // request.
    r.EX = pares.value(QStringLiteral("ex")).trimmed().toInt(&ok);
    if (!ok)
        r.EX = 0;
    return r;
}

TVOZaIBPTaxServicoDTO TVOZaIBPTax::API_ConsultarServico(const QString& ANBS_LC116, const QString& AUF,
                                                        const QString& ADescricaoServico, const QString& AUnidadeMedida,
                                                        const plat::Decimal& AValorUnitario)
{
    // The same checks as for a product, with the service code in place of the NCM and no exception
    // to test.
    if (Token.trimmed().isEmpty())
        throw EVOZaIBPTax(QStringLiteral("Token não foi configurado no componente VOZaIBPTax."));
    if (CNPJEmpresa.trimmed().isEmpty())
        throw EVOZaIBPTax(QStringLiteral("CNPJ não foi configurado no componente VOZaIBPTax."));
    if (!ValidarCNPJ(CNPJEmpresa).isEmpty())
        throw EVOZaIBPTax(QStringLiteral("CNPJ configurado é inválido."));
    if (ANBS_LC116.trimmed().isEmpty())
        throw EVOZaIBPTax(QStringLiteral("Código NBS/LC-116 não foi informado."));
    if (AUF.trimmed().isEmpty())
        throw EVOZaIBPTax(QStringLiteral("UF não foi informado."));

    // Unlike the product query, this one has no exception, GTIN or internal code.
    const QList<QPair<QString, QString>> chaves = {
        {QStringLiteral("token"), Token},        {QStringLiteral("cnpj"), apenasDigitos(CNPJEmpresa)},
        {QStringLiteral("codigo"), ANBS_LC116},  {QStringLiteral("uf"), AUF},
        {QStringLiteral("descricao"), ADescricaoServico}, {QStringLiteral("unidadeMedida"), AUnidadeMedida},
        {QStringLiteral("valor"), valorConsulta(AValorUnitario)}};
    TVOZaIBPTaxServicoDTO r;
    const QHash<QString, QString> pares = ConsultarAPI(QStringLiteral("/api/v1/servicos"), chaves, r.JSON);
    preencherComum(r, pares);
    // The one field of the service result filled outside preencherComum and the JSON text; it
    // stays empty when the reply has no "tipo".
    r.Tipo = pares.value(QStringLiteral("tipo"));
    return r;
}
