#pragma once
// Plain routines shared by every fiscal-document writer and reader: state codes, the layouts' date
// and time forms with the states' time-zone suffix (and the old daylight-saving rules), the
// access-key check digit and parts, the registration checks, and the text treatment of XML content.
// Stateless, except the process-wide time-zone setting TimeZoneConfGlobal().
#include <EscapeXML.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <string>

// Code to UF: the 27 states, and 90 and 91 (national environments) as DF; empty for anything else.
QString CodigoUFToUF(int codigo);
// The code of one of the 27 states; 0 for "EX" (abroad) and for anything ValidarUF refuses.
int UFToCodigoUF(const QString& uf);
// The 27 abbreviations and "EX", upper case, exact.
bool ValidarUF(const QString& uf);
// The 27 state codes, 90 and 91.
bool ValidarCodigoUF(int codigo);

// Zeros in front, keeping the rightmost `tamanho` characters (a longer number loses its leading digits).
QString IntToStrComZeros(long long valor, int tamanho);
// YYYY-MM-DDTHH:NN:SS, no zone.
QString DataHoraToXML(const QDateTime& dataHora);
// The trimmed address number; with `ajustar`, 1 or 2 digits become 3 with zeros in front.
QString AjustarNumeroEndereco(bool ajustar, const QString& nro);

// A literal of the program as a QString over its characters, without a copy: for the names and
// descriptions the writers hand on by the hundred.
inline QString Literal(const char16_t* texto)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(texto), qsizetype(std::char_traits<char16_t>::length(texto)));
}
// The characters "0" to "9" of the text, in order.
QString SoDigitos(const QString& texto);
// Each accented Latin letter as its base letter (ç as c).
QString RemoverAcentos(const QString& texto);
// The five XML specials (& < > " ') as their entities, nothing else changed: the layouts' escape of
// text and attributes alike.
inline QString EscaparXML(const QString& texto)
{
    return plat::EscaparXML(texto, plat::EscapeXML::Cinco);
}
// The writer's filter of text content: accents off (when asked), characters above U+00FF (which the
// layouts' schemas refuse) as "?", the five XML specials escaped, runs of blanks collapsed (when
// asked), line breaks as `separador` (when asked), trimmed.
QString TratarTextoXML(bool retirarEspacos, const QString& texto, bool retirarAcentos = false,
                       bool quebraDeLinha = true, const QString& separador = QStringLiteral(";"));
// TratarTextoXML(retirarEspacos, texto, retirarAcentos, ...) written at `destino`, which has room
// for six characters per character of the text, when the text takes its one-pass form (characters
// up to U+00FF, no line breaks, tabs or controls); the end of what was written, or nullptr (and
// what was written is to be dropped) for a text that needs TratarTextoXML itself.
char16_t* EscreverTextoXMLLatin1(char16_t* destino, bool retirarEspacos, QStringView texto, bool retirarAcentos);
// The reader's reverse filter: a CDATA text loses its markers and nothing else; otherwise the
// entities the writers and the authorities use (the five specials, "&apos;", decimal and hexadecimal
// references, the named Portuguese accented letters) become their characters, in one pass, so an
// escaped "&amp;lt;" comes back as "&lt;". Trimmed.
QString DecodificarTextoXML(const QString& texto);
// UTF-8 bytes to text; a byte that starts no well-formed character is taken as the character of its
// code.
QString DecodificarUTF8(const QByteArray& bytes);
// An XML document's bytes as its text, by the rules of XML: a byte-order mark names the encoding;
// else the declaration's encoding is honoured (UTF-8, where a byte that is no UTF-8 is taken as
// DecodificarUTF8 takes it, or any other as Windows-1252, the only other one this program and its
// peers write); a document that declares none is UTF-8 when its bytes are UTF-8, and Windows-1252
// otherwise, as the older files were written. The mark is dropped; the declaration stays.
QString TextoDoDocumentoXML(const QByteArray& bytes);

QVariant EscolherVariant(bool condicao, const QVariant& seVerdadeiro, const QVariant& seFalso);
// Not empty and only 0-9.
bool TextoNumerico(const QString& texto);
// The tag begins with an item of a list written "|a|b|" (empty items are skipped).
bool TagNaLista(QStringView tag, QStringView lista);
// The 1-based position of `sub` in `texto` at or after `inicio`; 0 when none.
int PosAPartirDe(const QString& sub, const QString& texto, int inicio);

// The document validators' verdicts (no message means valid). A CNPJ-or-CPF of more than 11 digits is
// taken as a CNPJ.
bool CNPJEhValido(const QString& documento);
bool CPFEhValido(const QString& documento);
bool CNPJouCPFEhValido(const QString& documento);
bool GTINEhValido(const QString& documento);
bool PrefixoGTINEhValido(const QString& documento);
bool IEEhValida(const QString& IE, const QString& UF);

// The check digit of a 43-digit key body; false when the body is not 43 digits.
bool CalcularDigitoChave(const QString& corpo, int& digito);
// Exactly 4 digits, month 01 to 12.
bool ValidarAAMM(const QString& aamm);
// Parts of a key, each read from the digits of the text (numbers default to 0). Model 59 (CF-e)
// keys carry a nine-digit series and a six-digit code.
// 44 digits with a right check digit, a state code, a year-month and a valid issuer: a CPF for the
// series 920 to 969 (documents issued by individuals), else a CNPJ.
bool ValidarChaveAcesso(const QString& chave);
// The model (positions 21-22) of a key ValidarChaveAcesso accepts; empty otherwise.
QString ExtrairModeloChave(const QString& chave);
int ExtrairCodigoUFChave(const QString& chave);
QString ExtrairCNPJCPFChave(const QString& chave);
int ExtrairSerieChave(const QString& chave);
int ExtrairCodigoNumericoChave(const QString& chave);
int ExtrairTipoEmissaoChave(const QString& chave);
int ExtrairDigitoChave(const QString& chave);
// The code differs from the document number and from the sequences the authorities refuse.
bool ValidarCodigoNumerico(int codigo, int numero);

bool ValidarCodigoMunicipio(int codigo);
// 1 when the four-digit code is in the central bank's country table, else 0 when its check digit is
// right and -1 when it is wrong.
int ValidarCodigoPaisBACEN(int codigo);
// The country table, written "|0639|1058|…|"; an empty one judges every code by its digit. The unit
// holds the program's own from the start.
void DefinirTabelaPaisesBACEN(const QString& tabela);
// The central bank's published table as the program carries it, in the same form.
QString TabelaPaisesBACENDoPrograma();
bool ValidarCodigoListaServico(int codigo);
bool ValidarInscricaoSUFRAMA(const QString& inscricao);
// From layout 4.00 the referenced model is 1 or 2; before, only 1.
bool ValidarModeloNFReferenciada(int modelo, double versao);

// The zone suffix of a layout date-time for a state, by the mode of TimeZoneConfGlobal(); a
// date-time that carries its own offset (read from a document) gives that one.
QString ObterFusoHorarioUF(const QString& uf, const QDateTime& dataHora);
// The computer's current offset from UTC, e.g. "-03:00".
QString FusoHorarioSistema();
// An offset from UTC written as the layouts write it, sign, hours (0 to 14), colon and minutes, as
// the seconds it stands ahead of UTC; false for any other text.
bool FusoDeTexto(QStringView texto, int& segundos);
bool EhHorarioDeVerao(const QString& uf, const QDateTime& dataHora);
// A null date stands for "none" (no season from 2020 on).
QDate DataInicioVerao(int ano);
QDate DataFimVerao(int ano);
QDate PrimeiroDomingoDoMes(int ano, int mes);
QDate TerceiroDomingoDoMes(int ano, int mes);
QDate DataCarnaval(int ano);
QDate DataPascoa(int ano);

enum TTimeZoneModoDeteccao { tzSistema, tzVOV, tzManual };

// How the writers find the zone suffix: the computer's offset, the built-in table of states, or a
// fixed offset given by the user (TimeZoneStr, empty outside tzManual).
class TTimeZoneConf {
public:
    TTimeZoneConf() = default;

    void Assign(const TTimeZoneConf& origem);

    TTimeZoneModoDeteccao ModoDeteccao() const { return m_modo; }
    void SetModoDeteccao(TTimeZoneModoDeteccao modo);
    const QString& TimeZoneStr() const { return m_timeZoneStr; }
    // Throws plat::Erro with the rule's message when a manual offset is malformed.
    void SetTimeZoneStr(const QString& valor);

private:
    TTimeZoneModoDeteccao m_modo = tzSistema;
    QString m_timeZoneStr;
};

// The one instance the writers use; the NF-e note and the request writers overwrite it before each
// document, so two documents must not be written at once on different threads.
TTimeZoneConf& TimeZoneConfGlobal();
