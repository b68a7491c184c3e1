#pragma once
// The rules of the terminal settings form that need no widget: the printer roles and their keys,
// the confirm checks, the readers' defaults, the reseller guard and the company row's coercions.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TConfigMemoria;

namespace configuracao {

// One printer role of the "Impressão" tab.
struct TPapelImpressora {
    QString papel;            // "BALCAO": names the printer file CONF/IMP_<papel>.xml
    QString legenda;          // "Balcão"
    QString chaveImpressora;  // "CAMIMPBALCAO"
    QString chaveModo;        // "CXMODOIMPBALCAO"
};
// The eight roles in the tab's order: Balcão, Cozinha, Bar, Salão, Ambiente, Caixa, Delivery and the
// hidden label printer (TERMICA).
const QList<TPapelImpressora>& PapeisImpressora();
const TPapelImpressora* PapelImpressora(const QString& papel);

// The print modes of a role (the label printer has the first two only).
enum ModoImpressao { ModoGrafico = 0, ModoEscPos = 1, ModoMonitorProducao = 2 };
QStringList NomesModosImpressao();

// CONF/IMP_<PAPEL>.xml beside the program.
QString ArquivoImpressora(const QString& papel);
// The first role set to ESC/POS whose printer file does not exist, in the order the confirm checks
// them (Térmica, Balcão, Cozinha, Caixa, Bar, Delivery; Salão and Ambiente are not examined); empty
// when none. `modo` gives a role's chosen mode.
QString PapelEscPosSemArquivo(const std::function<int(const QString& papel)>& modo);
QString MensagemImpressoraNaoConfigurada(const QString& legenda);

// The combo boxes kept by item index (N) rather than by text (T); compared in upper case.
bool ComboPorIndice(const QString& nomeControle);

// What the readers elsewhere use when a key is absent, where it differs from the form's absent-key
// rule (off, empty, 0): the form shows it, so that confirming a fresh terminal keeps what they read.
std::optional<int> PadraoLeitor(const QString& chave);

// Text limit of the cover-charge, service-fee and delivery receipt messages.
constexpr int cLimiteMensagem = 40;

// The backup's pg_dump: an existing executable file.
bool ExecutavelExiste(const QString& caminho);
QString MensagemPgDumpInacessivel(const QString& caminho);

// The reseller tab's credential: the installation settings REPRESENTANTEUSUARIO and
// REPRESENTANTESENHA (the password in the login's hash form). False when either is missing, when
// the password is not stored hashed, or when the pair does not match.
bool RepresentanteConfere(const TConfigMemoria& cfg, const QString& usuario, const QString& senha);
bool RepresentanteConfigurado(const TConfigMemoria& cfg);

// The interest types offered are 1 to 4; only simple (1) and compound (2) are computed, so 3 and 4
// are stored as 1.
int TipoCalculoJurosArmazenado(int tipo);

// emp_004 by document type: 1 CNPJ, 2 CPF, anything else unmasked.
QString MascaraDocumento(int tipo);
// The digits of `texto` laid into the mask of `tipo` (only the digits for an unmasked type); digits
// beyond the mask follow it unformatted.
QString FormatarDocumento(const QString& texto, int tipo);

// The night-club customer document: "C" CPF (index 0), anything else RG (index 1).
int IndiceDocumentoNoturno(const QString& valor);
QString ValorDocumentoNoturno(int indice);

}  // namespace configuracao
