/*
 * Holds the decisions behind the terminal settings form as fixed tables and small functions that
 * keep no changing state. The printer part starts from the role table, from which a role's caption
 * and setting keys are taken, while its file name is built from the role code. Other functions say
 * how a combo box is stored, which default an absent key has, whether the reseller's credential
 * matches, and how a document number is masked. Problems are returned as values or message texts,
 * and showing them is left to the caller.
 */
#include "RegrasConfiguracao.h"

#include <ConfigArquivo.h>

#include <PastaPrograma.h>
#include <Segredos.h>

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace configuracao {

// The setting keys do not follow the role codes: SALAO uses the COZINHA2 keys, AMBIENTE the BAR2
// keys, and TERMICA pairs CAMIMPARGOX with CXMODOIMPTERMICA. They must be read from this table,
// not built from the code. The list is created once and lives until the program ends.
const QList<TPapelImpressora>& PapeisImpressora()
{
    static const QList<TPapelImpressora> papeis = {
        {QStringLiteral("BALCAO"), QStringLiteral("Balcão"), QStringLiteral("CAMIMPBALCAO"), QStringLiteral("CXMODOIMPBALCAO")},
        {QStringLiteral("COZINHA"), QStringLiteral("Cozinha"), QStringLiteral("CAMIMPCOZINHA"), QStringLiteral("CXMODOIMPCOZINHA")},
        {QStringLiteral("BAR"), QStringLiteral("Bar"), QStringLiteral("CAMIMPBAR1"), QStringLiteral("CXMODOIMPBAR")},
        {QStringLiteral("SALAO"), QStringLiteral("Salão"), QStringLiteral("CAMIMPCOZINHA2"), QStringLiteral("CXMODOIMPCOZINHA2")},
        {QStringLiteral("AMBIENTE"), QStringLiteral("Ambiente"), QStringLiteral("CAMIMPBAR2"), QStringLiteral("CXMODOIMPBAR2")},
        {QStringLiteral("CAIXA"), QStringLiteral("Caixa"), QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CXMODOIMPCAIXA")},
        {QStringLiteral("DELIVERY"), QStringLiteral("Delivery"), QStringLiteral("CAMIMPDELIVERY"), QStringLiteral("CXMODOIMPDELIVERY")},
        {QStringLiteral("TERMICA"), QStringLiteral("Térmica"), QStringLiteral("CAMIMPARGOX"), QStringLiteral("CXMODOIMPTERMICA")},
    };
    return papeis;
}

// The match is case-sensitive. The pointer leads into the static list, so the caller must not
// delete it, and must test it for null when the role is unknown.
const TPapelImpressora* PapelImpressora(const QString& papel)
{
    for (const TPapelImpressora& p : PapeisImpressora())
        if (p.papel == papel)
            return &p;
    return nullptr;
}

// Positions follow ModoImpressao, so reordering these texts would change the mode an index stands
// for.
QStringList NomesModosImpressao()
{
    return {QStringLiteral("Modo gráfico"), QStringLiteral("ESC/POS (Serial)"), QStringLiteral("Monitor de Produção")};
}

QString ArquivoImpressora(const QString& papel)
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/IMP_") + papel.toUpper() + QStringLiteral(".xml"));
}

// Returns the role code, not the caption: "COZINHA" must go through PapelImpressora to get the
// "Cozinha" that MensagemImpressoraNaoConfigurada shows. A missing file matters only in ESC/POS
// mode.
QString PapelEscPosSemArquivo(const std::function<int(const QString& papel)>& modo)
{
    for (const char* papel : {"TERMICA", "BALCAO", "COZINHA", "CAIXA", "BAR", "DELIVERY"}) {
        const QString p = QString::fromLatin1(papel);
        if (modo(p) == ModoEscPos && !QFileInfo::exists(ArquivoImpressora(p)))
            return p;
    }
    return {};
}

QString MensagemImpressoraNaoConfigurada(const QString& legenda)
{
    return QStringLiteral("A impressora ") + legenda
        + QStringLiteral(" foi definida como ESC/POS porém esta não foi configurada! ")
        + QStringLiteral("Faça a configuração antes de continuar");
}

// Names in the set must be in upper case, since the argument is converted before the search.
// Adding or removing one changes how that combo's saved value has to be read.
bool ComboPorIndice(const QString& nomeControle)
{
    static const QSet<QString> nomes = {
        QStringLiteral("CBSATREDESEG"),     QStringLiteral("CBSATREDEPROXY"),   QStringLiteral("CBNFCETIPOEMISSAOSSLLIB"),
        QStringLiteral("CBNFCEREGIME"),     QStringLiteral("CBNFCEFORMAEMISSAO"), QStringLiteral("CBNFCEMODELODF"),
        QStringLiteral("CBNFCETIPODANFE"),  QStringLiteral("CBNFETIPODANFE"),   QStringLiteral("CBNFCEVERSAODF"),
        QStringLiteral("CBNFCECRYPTLIB"),   QStringLiteral("CBNFCEHTTPLIB"),    QStringLiteral("CBNFCEXMLSIGNLIB"),
        QStringLiteral("CBECFMODELO"),      QStringLiteral("CBECFPARITY"),      QStringLiteral("CBECFSTOPBITS"),
        QStringLiteral("CBECFHANDSHAKING"), QStringLiteral("CBXGP"),            QStringLiteral("CBECFUF"),
    };
    return nomes.contains(nomeControle.toUpper());
}

// An empty result means the form's own rule applies, which differs from a default of 0. The key is
// matched in any case: "edSmtpPorta" gives 465.
std::optional<int> PadraoLeitor(const QString& chave)
{
    static const QHash<QString, int> padroes = {
        {QStringLiteral("CBNFCETIPOEMISSAOSSLLIB"), 1}, {QStringLiteral("CBNFCECRYPTLIB"), 1},
        {QStringLiteral("CBNFCEHTTPLIB"), 3},           {QStringLiteral("CBNFCEXMLSIGNLIB"), 4},
        {QStringLiteral("EDQTDEVIASPRODUCAO"), 1},      {QStringLiteral("EDMFETIMEOUT"), 30},
        {QStringLiteral("EDORCAMENTODIASVALIDADE"), 30}, {QStringLiteral("EDNFCERESPOSTAMAXIMAMB"), 8},
        {QStringLiteral("EDSMTPPORTA"), 465},
        // A terminal whose NF-e and NFC-e settings were never saved sends to homologation.
        {QStringLiteral("RGNFCETIPOAMB"), 1},
        // ... in the layout the authorities take (4.00), the NFC-e with its own receipt (tiNFCe).
        {QStringLiteral("CBNFCEVERSAODF"), 3}, {QStringLiteral("CBNFCETIPODANFE"), 4},
    };
    const auto it = padroes.constFind(chave.toUpper());
    if (it == padroes.constEnd())
        return std::nullopt;
    return *it;
}

bool ExecutavelExiste(const QString& caminho)
{
    const QFileInfo f(caminho);
    // A directory can carry the executable permission too, so isFile is tested as well.
    return !caminho.trimmed().isEmpty() && f.isFile() && f.isExecutable();
}

QString MensagemPgDumpInacessivel(const QString& caminho)
{
    return QStringLiteral("Não foi possível acessar o aplicativo pg_dump no caminho:\r\n%1!").arg(caminho);
}

bool RepresentanteConfigurado(const TConfigMemoria& cfg)
{
    return !cfg.texto(QStringLiteral("REPRESENTANTEUSUARIO")).trimmed().isEmpty()
        && plat::EhHashSenha(cfg.texto(QStringLiteral("REPRESENTANTESENHA")));
}

bool RepresentanteConfere(const TConfigMemoria& cfg, const QString& usuario, const QString& senha)
{
    // Without this check, a blank stored name would equal a blank typed one.
    if (!RepresentanteConfigurado(cfg))
        return false;
    // The user field is typed in upper case; the stored name may not be.
    const bool mesmoUsuario =
        cfg.texto(QStringLiteral("REPRESENTANTEUSUARIO")).trimmed().compare(usuario.trimmed(), Qt::CaseInsensitive) == 0;
    // Computed before the two results are combined, so a wrong name does not skip the password
    // check.
    const bool mesmaSenha = plat::VerificarSenha(senha, cfg.texto(QStringLiteral("REPRESENTANTESENHA")));
    return mesmoUsuario && mesmaSenha;
}

// Any value other than 2 becomes 1, including 0 and negatives.
int TipoCalculoJurosArmazenado(int tipo)
{
    return tipo == 2 ? 2 : 1;
}

QString MascaraDocumento(int tipo)
{
    if (tipo == 1)
        return QStringLiteral("99.999.999/9999-99");
    if (tipo == 2)
        return QStringLiteral("999.999.999-99");
    return {};
}

// Existing punctuation is dropped first, so text that is already formatted can be passed again.
// For type 2, "12345678901" becomes "123.456.789-01", and "1234" becomes "123.4".
QString FormatarDocumento(const QString& texto, int tipo)
{
    QString digitos;
    for (const QChar c : texto)
        if (c.isDigit())
            digitos += c;
    const QString mascara = MascaraDocumento(tipo);
    if (mascara.isEmpty())
        return digitos;
    QString saida;
    int i = 0;
    for (const QChar m : mascara) {
        // Stopping before the next mask character keeps a partial number from ending in a
        // separator: "123" stays "123", not "123.".
        if (i >= digitos.size())
            break;
        saida += m == QLatin1Char('9') ? digitos.at(i++) : m;
    }
    // Digits beyond the mask (a CNPJ while the type says CPF) stay, so switching back loses nothing.
    return saida + digitos.mid(i);
}

// Only an exact "C" gives 0; an empty or lower-case value gives 1 and is turned into "R" by
// ValorDocumentoNoturno.
int IndiceDocumentoNoturno(const QString& valor)
{
    return valor == QLatin1String("C") ? 0 : 1;
}

QString ValorDocumentoNoturno(int indice)
{
    // An index of -1, Qt's value for no selection, also gives "R".
    return indice == 0 ? QStringLiteral("C") : QStringLiteral("R");
}

}  // namespace configuracao
