/*
 * Turns receipt text with formatting tags into the byte commands of a printer model and sends them
 * to the device. Imprimir joins the queued buffer lines with the new text, converts the code page
 * and line breaks, and has the tag parser call back into the translation methods, which ask the
 * current dialect object for the bytes. All text and commands then leave through
 * EnviarStringDevice, which opens the port if needed and puts the initialisation command in front
 * when it is due; TxRx alone talks to the device directly, for queries. Font state and settings
 * changed by tags persist between calls, so the order of tags matters.
 */
#include "VOZaPosPrinter.h"

#include "VOZaPosPrinterHook.h"

#include "VOZaDevice.h"
#include "VOZaEscBematech.h"
#include "VOZaEscCustomPos.h"
#include "VOZaEscDaruma.h"
#include "VOZaEscDiebold.h"
#include "VOZaEscElgin.h"
#include "VOZaEscEpsonP2.h"
#include "VOZaEscGPrinter.h"
#include "VOZaEscPosEpson.h"
#include "VOZaEscPosStar.h"
#include "VOZaEscZJiang.h"
#include "VOZaImage.h"

#include <Arquivos.h>
#include <Relogio.h>
#include <TextoAnsi.h>

#include <QDateTime>
#include <QHash>
#include <QScopeGuard>
#include <QThread>

#include <array>
#include <cerrno>
#include <cmath>
#include <map>
#include <mutex>

namespace {

using F = TVOZaPosTipoFonte;

// --- code pages --------------------------------------------------------------------------------

// A code page of the platform's codec; an unknown one is the printer's error.
using TabelaPagina = plat::TPaginaCodigo;

// Turns the codec's null for an unknown page into an exception, so callers can use the reference
// without a check.
const TabelaPagina& Tabela(int pagina)
{
    const TabelaPagina* t = plat::PaginaCodigo(pagina);
    if (!t)
        throw EPosPrinterException(QStringLiteral("Página de código %1 não suportada").arg(pagina));
    return *t;
}

// The base letter of each accented ANSI letter (0 when the byte stays).
const std::array<char, 256>& TabelaSemAcento()
{
    // Built once, on first use. Canonical decomposition splits a letter from its accent: byte 0xE9
    // is U+00E9, which becomes "e" plus a combining mark, so the entry holds "e". Characters that
    // do not decompose to an ASCII letter keep 0.
    static const std::array<char, 256> tabela = [] {
        std::array<char, 256> t{};
        const TabelaPagina& ansi = Tabela(1252);
        for (int b = 0x80; b < 256; ++b) {
            const char32_t u = ansi.paraUnicode[size_t(b)];
            const QString decomposta = QString::fromUcs4(&u, 1).normalized(QString::NormalizationForm_D);
            if (decomposta.size() > 1 && decomposta[0].unicode() < 0x80 && decomposta[0].isLetter())
                t[size_t(b)] = char(decomposta[0].unicode());
        }
        return t;
    }();
    return tabela;
}

// --- tags --------------------------------------------------------------------------------------

struct TagFonte {
    const char* tag;
    TVOZaPosTipoFonte fonte;
    // Whether the tag turns the style on or off. It cannot be told from the slash: "</fb>" turns
    // font B on and "</fa>" turns it off.
    bool ligar;
};

// Searched from the top by traduzirTagPlana; each row supplies both the request to the dialect and
// the change to FonteStatus.
const TagFonte kTagsFonte[] = {
    {"<e>", F::ftExpandido, true},    {"</e>", F::ftExpandido, false},  {"<a>", F::ftAlturaDupla, true},
    {"</a>", F::ftAlturaDupla, false}, {"<n>", F::ftNegrito, true},     {"</n>", F::ftNegrito, false},
    {"<s>", F::ftSublinhado, true},   {"</s>", F::ftSublinhado, false}, {"<c>", F::ftCondensado, true},
    {"</c>", F::ftCondensado, false}, {"<i>", F::ftItalico, true},      {"</i>", F::ftItalico, false},
    {"</fa>", F::ftFonteB, false},    {"</fb>", F::ftFonteB, true},     {"<in>", F::ftInvertido, true},
    {"</in>", F::ftInvertido, false},
};

using Registro = TVOZaTagAjuda;

// Tags with their help texts, registered by registrarTags. What the tags do is decided in
// traduzirTagPlana, so a new row here also needs handling there.
const Registro kTagsFonteAlinhamento[] = {
    {"</fa>", "Liga Fonte Tipo A (normal)"},
    {"</fb>", "Liga Fonte Tipo B (condensada)"},
    {"<in>", "Liga Fonte Invertida (Fundo Preto)"},
    {"</in>", "Desliga Fonte Invertida"},
    {"</ae>", "Liga Alinhamento a Esquerda"},
    {"</ce>", "Liga Alinhamento ao Centro"},
    {"</ad>", "Liga Alinhamento a Direita"},
};

const Registro kTagsPapel[] = {
    {"</logo>", "Imprime Logotipo já gravado na Impressora (use utilitário do fabricante)"},
    {"</corte>", "Efetua Corte, conforme configuração de \"TipoCorte\""},
    {"</corte_parcial>", "Efetua Corte Parcial no Papel (não disponivel em alguns modelos)"},
    {"</corte_total>", "Efetua Corte Total no papel"},
    {"</abre_gaveta>", "Aciona a abertura da Gaveta de Dinheiro"},
    {"</beep>", "Emite um Beep na Impressora (não disponivel em alguns modelos)"},
    {"</zera>", "Reseta as configurações de Fonte Alinhamento.\nAjusta Página de Código e Espaço entre Linhas"},
    {"</lf>", "Pula para a própxima linha"},
    {"</cr>", "Retorna para o Inicio da Linha"},
    {"</reset>", "Reseta as configurações de Fonte Alinhamento"},
};

struct RegistroAvulso {
    const char* tag;
    // True when the tag encloses content that goes to traduzirBloco; false for a single tag, which
    // goes to traduzirTagPlana. "<mp>" and "</mp>" are two single tags, not a block.
    bool bloco;
    const char* ajuda;
};

const RegistroAvulso kTagsAvulsas[] = {
    {"<abre_gaveta>", true, "Abertura de Gaveta Específica (1 ou 2)"},
    {"<barra_mostrar>", true, "Configura se deve exibir conteudo abaixo do Cod.Barras: 0-NAO; 1-SIM"},
    {"<barra_largura>", true, "Configura a Largura das Barras do Cod.Barras: 0 a 5. (0=default)"},
    {"<barra_altura>", true, "Configura a Altura do Cod.Barras: 0 a 255. (0=default)"},
    {"<qrcode>", true, "Imprime QRCode de acordo com \"ConfigQRCode\""},
    {"<qrcode_tipo>", true, "Configura o Tipo de QRCode: 1,2"},
    {"<qrcode_largura>", true, "Configura a Largura do QRCode: 1 a 16"},
    {"<qrcode_error>", true, "Configura o Error Level do QRCode: 0 a 3"},
    {"<bmp>", true,
     "Imprime Imagem BMP monocromática. Conteúdo pode ser: Path da Imagem, Stream em Base64 ou AscII Art (0 e 1)"},
    {"<mp>", false, "Liga Modo de Impressão em Página (em memória)"},
    {"</mp>", false, "Desliga Modo de Impressão Página (em memória)"},
    {"</mp_imprimir>", false, "Comanda a Impressão da Página na memória"},
    {"<mp_direcao>", true,
     "Direção Texto no Modo Página: 0-Esquerda/Direta, 1-Topo/Baixo, 2-Direita/Esquerda, 3-Baixo/Topo"},
    {"<mp_esquerda>", true, "Posição Inicial Horizontal Modo Página (Esquerda)"},
    {"<mp_topo>", true, "Posição Inicial Vertical Modo Página (Topo)"},
    {"<mp_largura>", true, "Largura da Região no Modo Página"},
    {"<mp_altura>", true, "Altura da Região no Modo Página"},
    {"<mp_espaco>", true, "Espaço entre Linhas na Região no Modo Página"},
    {"</mp_configurar>", false, "Envia a configuração de Coordenadas da Região e direção do Modo Página"},
    {"<logo_imprimir>", true, "Configura a Impressão ou não do Logo Tipo: 0-NÃO, 1-SIM (default = 1)"},
    {"<logo_kc1>", true, "Configura a posição KC1 do Logo a ser impresso. Ex: 0=48"},
    {"<logo_kc2>", true, "Configura a posição KC2 do Logo a ser impresso. Ex: 1=49"},
    {"<logo_fatorx>", true, "Configura o aumento Horizonal do Logo, de 1 a 4"},
    {"<logo_fatory>", true, "Configura o aumento Vertical do Logo, de 1 a 4"},
    {"<ignorar_tags>", true, "Ignora todas as Tags contidas no Bloco"},
};

// --- content of the setting blocks ---------------------------------------------------------------

bool LerInteiro(const QByteArray& conteudo, int& valor)
{
    // valor is written only on success. The setting blocks rely on this: unreadable content leaves
    // the setting at its previous value.
    bool ok = false;
    const int v = conteudo.trimmed().toInt(&ok);
    if (ok)
        valor = v;
    return ok;
}

bool LerLogico(const QByteArray& conteudo, bool& valor)
{
    // Numbers are tried first, and any nonzero one is true; then "true" or "false" in any letter
    // case. Other content leaves valor alone and returns false.
    int n = 0;
    if (LerInteiro(conteudo, n)) {
        valor = n != 0;
        return true;
    }
    const QByteArray t = conteudo.trimmed().toLower();
    if (t == "true" || t == "false") {
        valor = t == "true";
        return true;
    }
    return false;
}

template <typename T>
void LerByte(const QByteArray& conteudo, T& campo)
{
    // As with LerInteiro, unreadable content leaves the field alone. A number is reduced to one
    // byte before it is stored.
    int v = 0;
    if (LerInteiro(conteudo, v))
        campo = T(quint8(v));
}

QByteArray ApenasDigitos(const QByteArray& s)
{
    QByteArray r;
    for (char c : s)
        if (c >= '0' && c <= '9')
            r += c;
    return r;
}

// Keeps the bytes the predicate accepts, in order, and silently drops the rest. The predicate is a
// plain function pointer, so the lambdas passed here cannot capture anything.
QByteArray Manter(const QByteArray& s, bool (*aceita)(unsigned char))
{
    QByteArray r;
    for (char c : s)
        if (aceita((unsigned char)c))
            r += c;
    return r;
}

// Digits padded on the left with "0" to n, or cut to the first n.
QByteArray DigitosFixos(const QByteArray& s, int n)
{
    // With n = 7, "12345" becomes "0012345" and "12345670" becomes "1234567". For EAN-8, EAN-13
    // and UPC-A the length used is one short of the full code, so a check digit supplied at the
    // end is cut off.
    return ApenasDigitos(s).left(n).rightJustified(n, '0');
}

// The code of a barcode block as the dialect receives it; false for tags that are not barcodes.
bool NormalizarCodBarras(const QByteArray& tag, const QByteArray& conteudo, QByteArray& codigo)
{
    if (tag == "<ean8>")
        codigo = DigitosFixos(conteudo, 7);
    else if (tag == "<ean13>")
        codigo = DigitosFixos(conteudo, 12);
    else if (tag == "<upca>")
        codigo = DigitosFixos(conteudo, 11);
    else if (tag == "<std>" || tag == "<code11>" || tag == "<upce>" || tag == "<msi>" || tag == "<code128c>")
        codigo = ApenasDigitos(conteudo);
    else if (tag == "<inter>") {
        // Interleaved codes carry digits in pairs, so an odd count gets a leading zero: "123"
        // becomes "0123".
        codigo = ApenasDigitos(conteudo);
        if (codigo.size() % 2 != 0)
            codigo.prepend('0');
    } else if (tag == "<code39>")
        codigo = Manter(conteudo, [](unsigned char c) {
            // Only the characters listed here survive; lowercase letters are dropped, not raised
            // to capitals.
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '$' || c == '%' ||
                   c == '*' || c == '+' || c == '-' || c == '.' || c == '/';
        });
    else if (tag == "<code93>")
        codigo = Manter(conteudo, [](unsigned char c) { return c <= 127; });
    else if (tag == "<codabar>")
        codigo = Manter(conteudo, [](unsigned char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd') || c == '$' ||
                   c == '+' || c == '-' || c == '.' || c == '/' || c == ':';
        });
    else if (tag == "<code128>" || tag == "<code128a>" || tag == "<code128b>")
        codigo = conteudo;
    else
        return false;
    codigo = codigo.left(255);
    return true;
}

bool EhBase64(const QByteArray& s)
{
    // Base64 text comes in groups of four characters with at most two "=" at the end. A dot, a
    // colon or a line break fails the test, which is how traduzirTagImagem tells a file name with
    // an extension from encoded data.
    if (s.isEmpty() || s.size() % 4 != 0)
        return false;
    qsizetype fim = s.size();
    int iguais = 0;
    while (fim > 0 && s[fim - 1] == '=' && iguais < 2) {
        --fim;
        ++iguais;
    }
    for (qsizetype i = 0; i < fim; ++i) {
        const char c = s[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
            return false;
    }
    return true;
}

QByteArray Num(int n)
{
    return QByteArray::number(n);
}

QByteArray Agora(const char* formato)
{
    return plat::Agora().toString(QString::fromLatin1(formato)).toLatin1();
}

}  // namespace

// --- buffer ----------------------------------------------------------------------------------------

void TVOZaPosBuffer::mudou()
{
    // Runs after each change to the lines. The printer's handler may print and empty the buffer
    // before the call that made the change returns, and an error from that printing reaches the
    // caller of Add.
    if (OnMudou)
        OnMudou();
}

void TVOZaPosBuffer::Add(const QByteArray& ALinha)
{
    m_linhas.append(ALinha);
    mudou();
}

void TVOZaPosBuffer::Add(const QString& ALinha)
{
    Add(TVOZaPosPrinter::TextoParaAnsi(ALinha));
}

void TVOZaPosBuffer::Insert(int AIndex, const QByteArray& ALinha)
{
    // An index outside the list is clamped: a negative one inserts at the front, one past the end
    // appends.
    m_linhas.insert(qBound(0, AIndex, Count()), ALinha);
    mudou();
}

void TVOZaPosBuffer::Delete(int AIndex)
{
    // The index is not clamped here, unlike in Insert; the caller must pass one that exists.
    m_linhas.removeAt(AIndex);
    mudou();
}

void TVOZaPosBuffer::Clear()
{
    m_linhas.clear();
    mudou();
}

void TVOZaPosBuffer::SetLinhas(const QList<QByteArray>& ALinhas)
{
    m_linhas = ALinhas;
    mudou();
}

void TVOZaPosBuffer::RemoverPrimeiras(int ACount)
{
    // The count is limited to the lines present, so asking for too many just empties the buffer.
    m_linhas.remove(0, qBound(0, ACount, Count()));
    mudou();
}

// --- text helpers ----------------------------------------------------------------------------------

QByteArray TVOZaPosPrinter::TextoParaAnsi(const QString& ATexto)
{
    return plat::TextoParaAnsi(ATexto);
}

QString TVOZaPosPrinter::AnsiParaTexto(const QByteArray& AAnsi)
{
    return plat::AnsiParaTexto(AAnsi);
}

QByteArray TVOZaPosPrinter::ConverterPaginaCodigo(const QByteArray& AAnsi, int APaginaCodigo)
{
    // The stored text is already Windows-1252, so page 1252 needs no work, and 0 stands for no
    // conversion.
    if (APaginaCodigo == 0 || APaginaCodigo == 1252)
        return AAnsi;
    if (APaginaCodigo == 65001)
        return AnsiParaTexto(AAnsi).toUtf8();
    // Goes byte by byte through Unicode: 0xE9 is U+00E9, which page 850 holds as 0x82. A character
    // the target page lacks becomes "?", so the length never changes on this path.
    const TabelaPagina& ansi = Tabela(1252);
    const TabelaPagina& destino = Tabela(APaginaCodigo);
    QByteArray r;
    r.reserve(AAnsi.size());
    for (char c : AAnsi)
        r += destino.deUnicode.value(ansi.paraUnicode[(unsigned char)c], '?');
    return r;
}

QByteArray TVOZaPosPrinter::RemoverAcentos(const QByteArray& AAnsi)
{
    const auto& tabela = TabelaSemAcento();
    QByteArray r = AAnsi;
    for (char& c : r) {
        const char base = tabela[(unsigned char)c];
        if (base)
            c = base;
    }
    return r;
}

QByteArray TVOZaPosPrinter::CodificarPaginaDeCodigo(const QByteArray& AString) const
{
    const int pagina = NumeroPaginaCodigo(PaginaDeCodigo);
    // Without a code page the accented letters could not be printed, so they are reduced to their
    // base letters instead.
    if (pagina == 0)
        return RemoverAcentos(AString);
    return ConverterPaginaCodigo(AString, pagina);
}

// --- life ------------------------------------------------------------------------------------------

TVOZaPosPrinter::TVOZaPosPrinter(QObject* AOwner) : TVOZaComponent(AOwner)
{
    m_device = new TVOZaDevice(this);
    m_device->SetName(QStringLiteral("VOZaDevice"));
    // Starts with the plain text dialect, so m_posPrinter is valid from the start; SetModelo
    // replaces it.
    m_posPrinter = std::make_unique<TVOZaPosPrinterClass>(this);
    registrarTags();
    // The parser calls back for each tag it recognises while Imprimir is decoding. The handlers
    // capture this, so they must not outlive the object.
    m_tags.OnTraduzirTag = [this](const QByteArray& tag, QByteArray& traduzida) { doTraduzirTag(tag, traduzida); };
    m_tags.OnTraduzirTagBloco = [this](const QByteArray& tag, const QByteArray& conteudo, QByteArray& traduzido) {
        doTraduzirTagBloco(tag, conteudo, traduzido);
    };
    m_buffer.OnMudou = [this] { bufferMudou(); };
}

TVOZaPosPrinter::~TVOZaPosPrinter()
{
    // Detached first, so that no change to the buffer during destruction can start a print.
    m_buffer.OnMudou = nullptr;
    if (m_hook) {
        // The device's callbacks point at the hook: close through it before it goes.
        m_device->Desativar();
        LiberarHook(*this, m_hook);
    }
}

void TVOZaPosPrinter::registrarTags()
{
    RegistrarTagsComuns(m_tags, TVOZaGrupoTags::Caracter);
    RegistrarTags(m_tags, kTagsFonteAlinhamento, false);
    RegistrarTagsComuns(m_tags, TVOZaGrupoTags::Linha);
    RegistrarTags(m_tags, kTagsPapel, false);
    RegistrarTagsComuns(m_tags, TVOZaGrupoTags::BlocosAlinhamento);
    RegistrarTagsComuns(m_tags, TVOZaGrupoTags::BlocosBarras);
    // These rows mix single tags and blocks, so each one is added with its own flag.
    for (const RegistroAvulso& r : kTagsAvulsas)
        m_tags.AddTags({QByteArray(r.tag)}, {QString::fromUtf8(r.ajuda)}, r.bloco);
}

std::unique_ptr<TVOZaPosPrinterClass> TVOZaPosPrinter::CriarDialeto(TVOZaPosPrinterModelo AModelo)
{
    using M = TVOZaPosPrinterModelo;
    switch (AModelo) {
    case M::ppEscPosEpson:
        return std::make_unique<TVOZaEscPosEpson>(this);
    case M::ppEscBematech:
        return std::make_unique<TVOZaEscBematech>(this);
    case M::ppEscDaruma:
        return std::make_unique<TVOZaEscDaruma>(this);
    case M::ppEscVox:
        return std::make_unique<TVOZaEscElgin>(this);
    case M::ppEscDiebold:
        return std::make_unique<TVOZaEscDiebold>(this);
    case M::ppEscEpsonP2:
        return std::make_unique<TVOZaEscEpsonP2>(this);
    case M::ppCustomPos:
        return std::make_unique<TVOZaEscCustomPos>(this);
    case M::ppEscPosStar:
        return std::make_unique<TVOZaEscPosStar>(this);
    case M::ppEscZJiang:
        return std::make_unique<TVOZaEscZJiang>(this);
    case M::ppEscGPrinter:
        return std::make_unique<TVOZaEscGPrinter>(this);
    // The text model has no class of its own: it leaves the switch and shares the return below
    // with values not listed.
    case M::ppTexto:
        break;
    }
    return std::make_unique<TVOZaPosPrinterClass>(this);  // text only, also for unknown ordinals
}

void TVOZaPosPrinter::SetModelo(TVOZaPosPrinterModelo AValue)
{
    if (AValue == m_modelo)
        return;
    // The connection was set up by the old dialect, so it is closed before the change. The printer
    // stays inactive afterwards and must be activated again.
    if (m_ativo)
        Desativar();
    GravarLog("SetModelo(" + NomeModelo(AValue).toLatin1() + ")");
    // The new dialect is built before the old one is released, so an exception while building
    // leaves the old one in use.
    std::unique_ptr<TVOZaPosPrinterClass> novo = CriarDialeto(AValue);
    if (!novo)
        novo = std::make_unique<TVOZaPosPrinterClass>(this);
    m_posPrinter = std::move(novo);
    m_modelo = AValue;
}

QString TVOZaPosPrinter::Porta() const
{
    return m_device->Porta();
}

void TVOZaPosPrinter::SetPorta(const QString& AValue)
{
    m_device->SetPorta(AValue);
}

void TVOZaPosPrinter::SetAtivo(bool AValue)
{
    if (AValue)
        Ativar();
    else
        Desativar();
}

int TVOZaPosPrinter::ColunasFonteCondensada() const
{
    // The ratio is the character width relative to the normal font: 48 normal columns at 0.75 give
    // 64. The fraction is cut off, since part of a character does not fit, and a ratio of zero or
    // less falls back to the normal count.
    const double r = m_posPrinter->RazaoColunaFonte.Condensada;
    return r > 0 ? int(std::trunc(ColunasFonteNormal / r)) : ColunasFonteNormal;
}

int TVOZaPosPrinter::ColunasFonteExpandida() const
{
    // The same calculation for the wide font: 48 columns at a ratio of 2 give 24.
    const double r = m_posPrinter->RazaoColunaFonte.Expandida;
    return r > 0 ? int(std::trunc(ColunasFonteNormal / r)) : ColunasFonteNormal;
}

int TVOZaPosPrinter::Colunas() const
{
    // Follows the font state left by the tags translated so far, so a rule or an aligned block
    // after "<c>" is wider than one before it. When both styles are on, condensed wins.
    if (FonteStatus.Contem(F::ftCondensado))
        return ColunasFonteCondensada();
    if (FonteStatus.Contem(F::ftExpandido))
        return ColunasFonteExpandida();
    return ColunasFonteNormal;
}

QByteArray TVOZaPosPrinter::linhaAtivacao(const char* titulo) const
{
    return "\r\n" + QByteArray(80, '-') + "\r\n" + titulo + Agora("dd/MM/yy hh:mm:ss:zzz") + "\r\n";
}

void TVOZaPosPrinter::Ativar()
{
    if (m_ativo)
        return;
    // The log entry is written before anything is opened, so a failed activation still shows the
    // model, timeout and port that were tried.
    const QByteArray porta = TextoParaAnsi(m_device->Porta());
    QByteArray linhaPorta;
    if (m_device->IsTXTFilePort())
        linhaPorta = "  - Arquivo: " + porta;
    else if (m_device->IsDLLPort())
        linhaPorta = "  - DLL....: " + porta;
    else if (m_device->IsSerialPort())
        linhaPorta = "  - Serial.: " + porta + " - " + TextoParaAnsi(m_device->DeviceToString(false));
    else
        linhaPorta = "  - Porta..: " + porta;
    GravarLog(linhaAtivacao("ATIVAR - ") + "  - Modelo.: " + TextoParaAnsi(m_posPrinter->ModeloStr()) + "\r\n" +
                  "  - TimeOut: " + Num(m_device->TimeOut()) + "\r\n" + linhaPorta + "\r\n" + QByteArray(80, '-') +
                  "\r\n",
              false, false);

    // The USB printer libraries bind their hooks here; another kind of port releases a bound one.
    AtivarHook(*this, m_hook);
    m_device->Ativar();
    // Set only after the device has opened, and before Configurar, so that commands sent from
    // there find the printer active instead of activating it again.
    m_ativo = true;
    m_inicializada = false;
    m_posPrinter->Configurar();
    // Lowered once more because a send made by Configurar may have raised it; the first print
    // after activation then begins with the initialisation command.
    m_inicializada = false;
}

void TVOZaPosPrinter::Desativar()
{
    if (!m_ativo)
        return;
    GravarLog(linhaAtivacao("DESATIVAR - ") + QByteArray(80, '-') + "\r\n", false, false);
    // The flags are reset even when closing the device raises, so the object does not stay marked
    // as active.
    auto estado = qScopeGuard([this] {
        m_ativo = false;
        m_inicializada = false;
    });
    m_device->Desativar();
}

// --- printing --------------------------------------------------------------------------------------

void TVOZaPosPrinter::Imprimir(const QString& AString, bool PulaLinha, bool DecodificarTags, bool CodificarPagina,
                               int Copias)
{
    Imprimir(TextoParaAnsi(AString), PulaLinha, DecodificarTags, CodificarPagina, Copias);
}

void TVOZaPosPrinter::Imprimir(const QByteArray& AString, bool PulaLinha, bool DecodificarTags,
                               bool CodificarPagina, int Copias)
{
    // A refusal leaves the buffer as it is, so the caller can retry the whole receipt.
    if (!m_ativo) {
        // With ControlePorta the printer activates itself on demand; otherwise the caller must
        // have called Ativar.
        if (!ControlePorta)
            throw EPosPrinterException(QStringLiteral("Não está Ativo"));
        Ativar();
    }

    if (VerificarImpressora) {
        using S = TVOZaPosTipoStatus;
        // One attempt only. The conditions are tested in this order and the first match supplies
        // the message. A failed status read, or a port that cannot report status, does not stop
        // the print.
        const TVOZaPosPrinterStatus status = LerStatusImpressora(1);
        QString falha;
        if (status.Contem(S::stTampaAberta))
            falha = QStringLiteral("com Tampa Aberta");
        else if (status.Contem(S::stSemPapel))
            falha = QStringLiteral("Sem Papel");
        else if (status.Contem(S::stOffLine))
            falha = QStringLiteral("Desligada");
        else if (status.Contem(S::stErro))
            falha = QStringLiteral("em Erro");
        if (!falha.isEmpty())
            throw EPosPrinterException(QStringLiteral("Impressora ") + falha);
    }

    const QByteArray pulo = m_posPrinter->Cmd.PuloDeLinha;
    // The count is taken now because lines may be added while printing goes on; only those joined
    // here are removed later.
    const int linhasDoBuffer = m_buffer.Count();
    QByteArray s;
    for (const QByteArray& linha : m_buffer.Linhas())
        s += linha + pulo;
    s += AString;

    GravarLog("Imprimir, Copias:" + Num(Copias) + ", DecodificarTags:" + (DecodificarTags ? "SIM" : "NAO") +
              ", TraduzirTags:" + (TraduzirTags() ? "SIM" : "NAO"));
    GravarLog(s, true);

    // The code page first: command bytes from the tags are never converted.
    if (CodificarPagina)
        s = CodificarPaginaDeCodigo(s);

    // Text made up solely of spaces and control characters keeps its line breaks exactly as given.
    const bool temTexto = std::any_of(s.cbegin(), s.cend(), [](char c) { return (unsigned char)c > ' '; });
    if (temTexto) {
        // The pair goes first, so that CR LF counts as one break and not two. Everything is then
        // brought to a single line feed and changed to the printer's own sequence.
        s.replace("\r\n", "\n");
        s.replace('\r', '\n');
        if (pulo != "\n")
            s.replace("\n", pulo);
    }

    // Tags are decoded after the line breaks are changed, because command bytes may contain the
    // values 10 or 13 and must not be altered.
    if (DecodificarTags)
        s = m_tags.DecodificarTagsFormatacao(s);
    if (PulaLinha)
        s += m_posPrinter->Cmd.PuloDeLinha;

    // Each copy contains the buffer lines and the text. The buffer is trimmed after the first copy
    // has gone out: a failure there keeps the lines for a retry, and a failure in a later copy
    // does not queue them again. With Copias at zero or less nothing is sent and the buffer stays.
    for (int i = 0; i < Copias; ++i) {
        EnviarStringDevice(s);
        if (i == 0 && linhasDoBuffer > 0)
            m_buffer.RemoverPrimeiras(linhasDoBuffer);
    }
}

void TVOZaPosPrinter::ImprimirCmd(const QByteArray& AString)
{
    // Queued text is printed first, so a direct command such as a cut takes effect after the lines
    // added before it.
    if (m_buffer.Count() > 0)
        Imprimir(QByteArray(), false, true, true, 1);
    if (!AString.isEmpty())
        EnviarStringDevice(AString);
}

void TVOZaPosPrinter::ativarPorta()
{
    GravarLog("Ativando a porta: " + TextoParaAnsi(m_device->Porta()));
    m_device->Ativar();
}

void TVOZaPosPrinter::desativarPorta()
{
    GravarLog("Desativando a porta: " + TextoParaAnsi(m_device->Porta()));
    m_device->Desativar();
    // On ports other than serial the next connection has to start with the initialisation again; a
    // serial printer keeps its state across the closing.
    if (!m_device->IsSerialPort())
        m_inicializada = false;
}

void TVOZaPosPrinter::EnviarStringDevice(const QByteArray& AString)
{
    if (AString.isEmpty())
        return;

    // With ControlePorta the port is open only for the length of one send. The guard closes it on
    // success and on failure alike.
    auto fechar = qScopeGuard([this] {
        if (!ControlePorta)
            return;
        try {
            desativarPorta();
        } catch (...) {
            // closing never hides the error of the send itself
        }
    });

    if (!m_device->Ativo())
        ativarPorta();

    QByteArray s = AString;
    // Set once the device has taken the bytes, so a failed send initialises again on the retry.
    bool inicializada = m_inicializada;
    if (!inicializada) {
        const QByteArray ini = m_posPrinter->ComandoInicializa();
        // Not added again when the text already contains it; an empty command counts as contained.
        inicializada = s.contains(ini);
        // A reset sent alone goes out without the prefix and leaves the flag down, so the
        // initialisation follows with the next send, after the reset and not before it.
        if (!inicializada && s != m_posPrinter->Cmd.Zera) {
            GravarLog("EnviarStringDevice - Inicializando: " + ini, true);
            s = ini + s;
            inicializada = true;
        }
    }

    bool tratado = false;
    // A handler that sets tratado takes over delivery and the device is not written to. The
    // printer then counts as initialised just as after a real send.
    if (OnEnviarStringDevice)
        OnEnviarStringDevice(s, tratado);
    if (tratado) {
        GravarLog("OnEnviarStringDevice( " + s + ")", true);
    } else {
        GravarLog("EnviarStringDevice( " + s + ")", true);
        m_device->EnviaString(s);
    }
    if (inicializada)
        m_inicializada = true;
}

// --- tags ------------------------------------------------------------------------------------------

void TVOZaPosPrinter::RetornarTags(QStringList& AStringList, bool IncluiAjuda) const
{
    m_tags.RetornarTags(AStringList, IncluiAjuda);
}

void TVOZaPosPrinter::ImprimirTags()
{
    QStringList tags;
    RetornarTags(tags, true);
    // The list goes inside an ignorar_tags block so that the tag names are printed as text instead
    // of being carried out. SetLinhas replaces anything already queued.
    QList<QByteArray> linhas{QByteArrayLiteral("</zera><c><ignorar_tags>")};
    for (const QString& t : tags)
        linhas.append(TextoParaAnsi(t));
    linhas.append(QByteArrayLiteral("</ignorar_tags>"));
    linhas.append(QByteArrayLiteral("</corte_total>"));
    m_buffer.SetLinhas(linhas);
    Imprimir(QByteArray(), false, true, true, 1);
}

void TVOZaPosPrinter::removerEstilos()
{
    // Changes only the recorded state; the caller supplies the printer command. Font B is not in
    // the list, so its state stays as it was.
    for (F f : {F::ftCondensado, F::ftExpandido, F::ftNegrito, F::ftSublinhado, F::ftInvertido, F::ftItalico,
                F::ftAlturaDupla})
        FonteStatus.Excluir(f);
}

QByteArray TVOZaPosPrinter::corte(bool parcial)
{
    // The paper is advanced first so that the last lines clear the cutter. With CortaPapel off the
    // feed remains and only the cut is left out.
    QByteArray r = m_posPrinter->ComandoPuloLinhas(LinhasEntreCupons);
    if (CortaPapel)
        r += parcial ? m_posPrinter->Cmd.CorteParcial : m_posPrinter->Cmd.CorteTotal;
    return r;
}

void TVOZaPosPrinter::doTraduzirTag(const QByteArray& ATag, QByteArray& TagTraduzida)
{
    TagTraduzida = traduzirTagPlana(ATag);
    GravarLog("TraduzirTag(" + ATag + ") -> " + TagTraduzida, true);
}

QByteArray TVOZaPosPrinter::traduzirTagPlana(const QByteArray& ATag)
{
    TVOZaPosPrinterClass& d = *m_posPrinter;
    const TVOZaPosComandos& c = d.Cmd;

    for (const TagFonte& t : kTagsFonte) {
        if (ATag == t.tag) {
            // The dialect sees the font state as it was before the tag.
            const QByteArray r = d.ComandoFonte(t.fonte, t.ligar);
            if (t.ligar)
                FonteStatus.Incluir(t.fonte);
            else
                FonteStatus.Excluir(t.fonte);
            return r;
        }
    }
    // One printer command returns to the normal font, and the recorded styles are cleared to
    // match, because Colunas reads them.
    if (ATag == "</fn>") {
        removerEstilos();
        return c.FonteNormal;
    }
    if (ATag == "</ae>") {
        Alinhamento = TVOZaPosTipoAlinhamento::alEsquerda;
        return c.AlinhadoEsquerda;
    }
    if (ATag == "</ce>") {
        Alinhamento = TVOZaPosTipoAlinhamento::alCentro;
        return c.AlinhadoCentro;
    }
    if (ATag == "</ad>") {
        Alinhamento = TVOZaPosTipoAlinhamento::alDireita;
        return c.AlinhadoDireita;
    }
    if (ATag == "</linha_simples>")
        return QByteArray(Colunas(), '-');
    if (ATag == "</linha_dupla>")
        return QByteArray(Colunas(), '=');
    if (ATag == "</pular_linhas>")
        return d.ComandoPuloLinhas(LinhasEntreCupons);
    if (ATag == "</logo>")
        return ConfigLogo.IgnorarLogo ? QByteArray() : d.ComandoLogo();
    if (ATag == "</corte>")
        return corte(TipoCorte == TVOZaPosTipoCorte::ctParcial);
    if (ATag == "</corte_parcial>")
        return corte(true);
    if (ATag == "</corte_total>")
        return corte(false);
    if (ATag == "</abre_gaveta>")
        return d.ComandoGaveta(1);
    if (ATag == "</beep>")
        return c.Beep;
    if (ATag == "</zera>") {
        // The reset is followed at once by the initialisation. The flag is raised here so that
        // EnviarStringDevice does not add another one in front.
        const QByteArray r = c.Zera + d.ComandoInicializa();
        m_inicializada = true;
        removerEstilos();
        return r;
    }
    if (ATag == "</lf>")
        return d.ComandoPuloLinhas(1);
    if (ATag == "</cr>")
        return QByteArray(1, '\r');
    if (ATag == "</reset>") {
        // Only the reset goes out, without the initialisation that "</zera>" appends, so the flag
        // is lowered instead of raised.
        m_inicializada = false;
        removerEstilos();
        return c.Zera;
    }
    if (ATag == "<mp>") {
        m_modoPagina = true;
        return c.LigaModoPagina;
    }
    if (ATag == "</mp>") {
        m_modoPagina = false;
        // The page held in memory is printed before the mode is switched off.
        return c.ImprimePagina + c.DesligaModoPagina;
    }
    if (ATag == "</mp_imprimir>")
        return c.ImprimePagina;
    if (ATag == "</mp_configurar>")
        return d.ComandoConfiguraModoPagina();
    // A tag not handled above yields no bytes.
    return {};
}

void TVOZaPosPrinter::doTraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco,
                                         QByteArray& BlocoTraduzido)
{
    BlocoTraduzido = traduzirBloco(ATag, ConteudoBloco);
    GravarLog("TraduzirTagBloco(" + ATag + ", " + ConteudoBloco + ") -> " + BlocoTraduzido, true);
}

QByteArray TVOZaPosPrinter::traduzirBloco(const QByteArray& ATag, const QByteArray& AConteudo)
{
    TVOZaPosPrinterClass& d = *m_posPrinter;
    // The dialect comes first and may override any block. Returning the content unchanged is its
    // sign that it does not handle the tag, and the general handling below then applies.
    const QByteArray doDialeto = d.TraduzirTagBloco(ATag, AConteudo);
    if (doDialeto != AConteudo)
        return doDialeto;

    // Alignment blocks produce exactly one line of this width: longer content is cut and shorter
    // content is padded with spaces.
    const int colunas = Colunas();
    if (ATag == "<ae>")
        return AConteudo.left(colunas).leftJustified(colunas, ' ');
    if (ATag == "<ad>")
        return AConteudo.left(colunas).rightJustified(colunas, ' ');
    if (ATag == "<ce>") {
        const QByteArray t = AConteudo.left(colunas);
        // For "ABC" in 48 columns (48 - 3) / 2 gives 22 spaces on the left, and the padding adds
        // 23 on the right.
        return (QByteArray((colunas - int(t.size())) / 2, ' ') + t).leftJustified(colunas, ' ');
    }
    if (ATag == "<abre_gaveta>") {
        // Content that is not a number opens drawer 1.
        int n = 1;
        LerInteiro(AConteudo, n);
        return d.ComandoGaveta(n);
    }
    // The setting blocks below return no bytes: they change the configuration that later commands
    // read, so they must come before the tag that uses them.
    int n = 0;
    if (ATag == "<qrcode_tipo>") {
        if (LerInteiro(AConteudo, n))
            ConfigQRCode.setTipo(n);
        return {};
    }
    if (ATag == "<qrcode_largura>") {
        if (LerInteiro(AConteudo, n))
            ConfigQRCode.setLarguraModulo(n);
        return {};
    }
    if (ATag == "<qrcode_error>") {
        if (LerInteiro(AConteudo, n))
            ConfigQRCode.setErrorLevel(n);
        return {};
    }
    if (ATag == "<qrcode>")
        return d.ComandoQrCode(AConteudo);
    if (ATag == "<bmp>")
        return traduzirTagImagem(AConteudo);
    if (ATag == "<mp_direcao>") {
        // Unlike the other settings, an unreadable or out-of-range value does not keep the old
        // direction but sets 0.
        if (!LerInteiro(AConteudo, n) || n < 0 || n > 3)
            n = 0;
        ConfigModoPagina.Direcao = TVOZaPosDirecao(n);
        return {};
    }
    if (ATag == "<mp_esquerda>") {
        LerInteiro(AConteudo, ConfigModoPagina.Esquerda);
        return {};
    }
    if (ATag == "<mp_topo>") {
        LerInteiro(AConteudo, ConfigModoPagina.Topo);
        return {};
    }
    if (ATag == "<mp_altura>") {
        LerInteiro(AConteudo, ConfigModoPagina.Altura);
        return {};
    }
    if (ATag == "<mp_espaco>") {
        LerByte(AConteudo, ConfigModoPagina.EspacoEntreLinhas);
        return {};
    }
    if (ATag == "<mp_largura>") {
        LerInteiro(AConteudo, ConfigModoPagina.Largura);
        return {};
    }
    if (ATag == "<barra_mostrar>") {
        LerLogico(AConteudo, ConfigBarras.MostrarCodigo);
        return {};
    }
    if (ATag == "<barra_largura>") {
        LerInteiro(AConteudo, ConfigBarras.LarguraLinha);
        return {};
    }
    if (ATag == "<barra_altura>") {
        LerInteiro(AConteudo, ConfigBarras.Altura);
        return {};
    }
    if (ATag == "<logo_imprimir>") {
        // The tag says whether to print while the field says whether to skip, so the value is
        // inverted. Content that cannot be read changes nothing.
        bool imprimir = false;
        if (LerLogico(AConteudo, imprimir))
            ConfigLogo.IgnorarLogo = !imprimir;
        return {};
    }
    if (ATag == "<logo_kc1>") {
        LerByte(AConteudo, ConfigLogo.KeyCode1);
        return {};
    }
    if (ATag == "<logo_kc2>") {
        LerByte(AConteudo, ConfigLogo.KeyCode2);
        return {};
    }
    if (ATag == "<logo_fatorx>") {
        LerByte(AConteudo, ConfigLogo.FatorX);
        return {};
    }
    if (ATag == "<logo_fatory>") {
        LerByte(AConteudo, ConfigLogo.FatorY);
        return {};
    }
    QByteArray codigo;
    // Barcode tags are recognised last; the code is normalised before the dialect builds its
    // command. The content of a block that nothing handles is printed as it is.
    if (NormalizarCodBarras(ATag, AConteudo, codigo))
        return d.ComandoCodBarras(ATag, codigo);
    return AConteudo;
}

QByteArray TVOZaPosPrinter::traduzirTagImagem(const QByteArray& AConteudo)
{
    TVOZaPosPrinterClass& d = *m_posPrinter;
    const QByteArray conteudo = AConteudo.trimmed();
    if (conteudo.isEmpty())
        return {};

    // The line breaks are already printer line feeds and count among the first ten characters.
    const QByteArray inicio = conteudo.left(10);
    // Art is tested before Base64, because a run of zeros and ones would pass that test too. The
    // first ten characters must all be 0 or 1; shorter content is judged whole.
    const bool arte = std::all_of(inicio.cbegin(), inicio.cend(), [](char c) { return c == '0' || c == '1'; });
    if (arte) {
        QByteArray texto = conteudo;
        // Undoes the line break conversion made by Imprimir, so that the art can be split into
        // rows on a plain line feed.
        const QByteArray pulo = d.Cmd.PuloDeLinha;
        if (!pulo.isEmpty() && pulo != "\n")
            texto.replace(pulo, "\n");
        texto.replace("\r\n", "\n");
        texto.replace('\r', '\n');
        int largura = 0, altura = 0;
        const QByteArray raster = AscIIToRasterStr(texto.split('\n'), largura, altura);
        // Art without a usable raster prints nothing.
        if (raster.isEmpty() || largura <= 0 || altura <= 0)
            return {};
        return d.ComandoImprimirImagemRasterStr(raster, largura, altura);
    }
    // What is not art is either an encoded picture or, failing that, the path of a file.
    if (EhBase64(conteudo))
        return d.ComandoImprimirImagemStream(QByteArray::fromBase64(conteudo));
    return d.ComandoImprimirImagemArquivo(AnsiParaTexto(conteudo));
}

void TVOZaPosPrinter::bufferMudou()
{
    // LinhasBuffer at zero means no limit. With 10, the eleventh line triggers the print. Imprimir
    // then removes the printed lines, which calls this method again with a smaller count and ends
    // the cycle.
    if (LinhasBuffer > 0 && m_buffer.Count() > LinhasBuffer) {
        GravarLog("Esvaziando Buffer: " + Num(m_buffer.Count()) + " linhas");
        Imprimir(QByteArray(), false, true, true, 1);
    }
}

// --- simple commands -------------------------------------------------------------------------------

void TVOZaPosPrinter::Zerar()
{
    GravarLog("Zerar");
    // The reset goes out alone and wipes the printer's settings. The flag is lowered and the
    // styles cleared to match, and only then does Inicializar send the setup again.
    ImprimirCmd(m_posPrinter->Cmd.Zera);
    m_inicializada = false;
    removerEstilos();
    Inicializar();
}

void TVOZaPosPrinter::Inicializar()
{
    GravarLog("Inicializar");
    ImprimirCmd(m_posPrinter->ComandoInicializa());
    // Raised here as well, because an empty initialisation command would not reach the device and
    // so would not set it.
    m_inicializada = true;
}

void TVOZaPosPrinter::Reset()
{
    GravarLog("Reset");
    ImprimirCmd(m_posPrinter->Cmd.Zera);
    // Unlike Zerar, the setup is not sent now; the lowered flag makes the next send carry it.
    m_inicializada = false;
    removerEstilos();
}

void TVOZaPosPrinter::PularLinhas(int NumLinhas)
{
    GravarLog("PularLinhas(" + Num(NumLinhas) + ")");
    // Zero stands for the configured distance between receipts, not for no feed.
    ImprimirCmd(m_posPrinter->ComandoPuloLinhas(NumLinhas == 0 ? LinhasEntreCupons : NumLinhas));
}

void TVOZaPosPrinter::CortarPapel(bool Parcial)
{
    GravarLog(Parcial ? "CortarPapel(Parcial)" : "CortarPapel(Total)");
    // A direct cut: it ignores CortaPapel and feeds no lines first, unlike the cut tags.
    ImprimirCmd(Parcial ? m_posPrinter->Cmd.CorteParcial : m_posPrinter->Cmd.CorteTotal);
    // Gives the mechanism half a second before the next command; the calling thread is blocked
    // meanwhile.
    QThread::msleep(500);
}

void TVOZaPosPrinter::AbrirGaveta(int NumGaveta)
{
    GravarLog("AbrirGaveta");
    ImprimirCmd(m_posPrinter->ComandoGaveta(NumGaveta));
    QThread::msleep(500);
}

// --- log -------------------------------------------------------------------------------------------

void TVOZaPosPrinter::GravarLog(const QByteArray& AString, bool Traduz, bool AdicionaTempo)
{
    // Leaves early when neither a file nor a handler would receive the line, which spares the
    // translation of the bytes.
    if (ArqLOG.isEmpty() && !OnGravarLog)
        return;
    QByteArray linha = Traduz ? TVOZaDevice::TraduzirBytes(AString) : AString;
    // The handler sees the line before the time is added, and by setting tratado it keeps the line
    // out of the file.
    if (OnGravarLog) {
        bool tratado = false;
        OnGravarLog(linha, tratado);
        if (tratado)
            return;
    }
    if (ArqLOG.isEmpty())
        return;
    if (AdicionaTempo)
        linha = "-- " + Agora("dd/MM hh:mm:ss:zzz") + " - " + linha;
    // The log holds every receipt sent, customers' data among them: a file made here is its
    // owner's alone. A failure to write is ignored.
    plat::AcrescentarArquivo(ArqLOG, linha + "\r\n");
}

// --- page mode helpers -----------------------------------------------------------------------------

QByteArray TVOZaPosPrinter::ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura) const
{
    // Nothing is sent from here: the result is tagged text for the caller to print. Each value
    // travels as a setting block that traduzirBloco stores in ConfigModoPagina, and the closing
    // tag, which must come last, turns the stored values into the command. The direction is not
    // included, so it stays as last set.
    auto bloco = [](const char* nome, int v) {
        return "<" + QByteArray(nome) + ">" + Num(v) + "</" + QByteArray(nome) + ">";
    };
    return bloco("mp_esquerda", AEsquerda) + bloco("mp_topo", ATopo) + bloco("mp_altura", AAltura) +
           bloco("mp_largura", ALargura) + bloco("mp_espaco", EspacoEntreLinhas) + "</mp_configurar>";
}

int TVOZaPosPrinter::CalcularAlturaTexto(int ALinhas) const
{
    // Each line takes its spacing plus 2: 10 lines with a spacing of 30 give 320.
    return ALinhas * (EspacoEntreLinhas + 2);
}

int TVOZaPosPrinter::CalcularLinhasAltura(int AAltura) const
{
    // The inverse of CalcularAlturaTexto: with a spacing of 30, a height of 320 gives 10 lines,
    // and 80 gives 2.5, which rounds to 2.
    return int(std::lrint(double(AAltura) / double(EspacoEntreLinhas + 2)));  // halves to even
}

int TVOZaPosPrinter::CalcularAlturaQRCodeAlfaNumM(const QByteArray& QRCodeData)
{
    static const int limites[][2] = {
        {20, 248},  {38, 280},  {61, 312},  {90, 344},  {122, 376}, {154, 408}, {178, 440}, {221, 472},
        {262, 504}, {311, 536}, {366, 568}, {419, 600}, {483, 632}, {528, 664}, {600, 696},
    };
    const qsizetype n = QRCodeData.size();
    // The rows are in ascending order and the first limit above the length wins. The limit itself
    // is excluded: 19 bytes give 248 and 20 bytes give 280. From 600 bytes on the method raises.
    for (const auto& l : limites)
        if (n < l[0])
            return l[1];
    throw EPosPrinterException(QStringLiteral("QRCode muito grande"));
}

// --- images and logos ------------------------------------------------------------------------------

void TVOZaPosPrinter::ImprimirImagemStream(const QByteArray& ABMPStream)
{
    GravarLog("ImprimirBMP( " + Num(int(ABMPStream.size())) + " bytes )");
    // The dialect builds the command and ImprimirCmd sends it after any queued lines; the file and
    // raster variants take the same path.
    ImprimirCmd(m_posPrinter->ComandoImprimirImagemStream(ABMPStream));
}

void TVOZaPosPrinter::ImprimirImagemArquivo(const QString& ArquivoBMP)
{
    GravarLog("ImprimirBMP( " + TextoParaAnsi(ArquivoBMP) + " )");
    ImprimirCmd(m_posPrinter->ComandoImprimirImagemArquivo(ArquivoBMP));
}

void TVOZaPosPrinter::ImprimirImagemRasterStr(const QByteArray& ARasterStr, int AWidth, int AHeight)
{
    GravarLog("ImprimirBMP( " + Num(int(ARasterStr.size())) + " bytes, " + Num(AWidth) + ", " + Num(AHeight) +
              " )");
    ImprimirCmd(m_posPrinter->ComandoImprimirImagemRasterStr(ARasterStr, AWidth, AHeight));
}

void TVOZaPosPrinter::ImprimirLogo(int AKC1, int AKC2, int AFatorX, int AFatorY)
{
    GravarLog("ImprimirLogo( " + Num(AKC1) + ", " + Num(AKC2) + ", " + Num(AFatorX) + ", " + Num(AFatorY) + " )");
    // A negative argument means keep the configured value. Values given here stay in ConfigLogo,
    // so a later "</logo>" uses them as well.
    if (AKC1 >= 0)
        ConfigLogo.KeyCode1 = quint8(AKC1);
    if (AKC2 >= 0)
        ConfigLogo.KeyCode2 = quint8(AKC2);
    if (AFatorX >= 0)
        ConfigLogo.FatorX = quint8(AFatorX);
    if (AFatorY >= 0)
        ConfigLogo.FatorY = quint8(AFatorY);
    // IgnorarLogo is not consulted here; it only affects the tag.
    ImprimirCmd(m_posPrinter->ComandoLogo());
}

void TVOZaPosPrinter::GravarLogoStream(const QByteArray& ABMPStream, int AKC1, int AKC2)
{
    GravarLog("GravarLogo( " + Num(int(ABMPStream.size())) + " bytes, " + Num(AKC1) + ", " + Num(AKC2) + " )");
    // The key codes select the logo position to write, and they remain configured for later
    // printing and erasing.
    if (AKC1 >= 0)
        ConfigLogo.KeyCode1 = quint8(AKC1);
    if (AKC2 >= 0)
        ConfigLogo.KeyCode2 = quint8(AKC2);
    ImprimirCmd(m_posPrinter->ComandoGravarLogoStream(ABMPStream));
}

void TVOZaPosPrinter::GravarLogoArquivo(const QString& ArquivoBMP, int AKC1, int AKC2)
{
    GravarLog("GravarLogo( " + TextoParaAnsi(ArquivoBMP) + ", " + Num(AKC1) + ", " + Num(AKC2) + " )");
    if (AKC1 >= 0)
        ConfigLogo.KeyCode1 = quint8(AKC1);
    if (AKC2 >= 0)
        ConfigLogo.KeyCode2 = quint8(AKC2);
    ImprimirCmd(m_posPrinter->ComandoGravarLogoArquivo(ArquivoBMP));
}

void TVOZaPosPrinter::ApagarLogo(int AKC1, int AKC2)
{
    GravarLog("ApagarLogo( " + Num(AKC1) + ", " + Num(AKC2) + " )");
    // The erase command takes its position from ConfigLogo, so the codes must be stored before it
    // is built.
    if (AKC1 >= 0)
        ConfigLogo.KeyCode1 = quint8(AKC1);
    if (AKC2 >= 0)
        ConfigLogo.KeyCode2 = quint8(AKC2);
    ImprimirCmd(m_posPrinter->ComandoApagarLogo());
}

// --- status and information ------------------------------------------------------------------------

QByteArray TVOZaPosPrinter::TxRx(const QByteArray& ACmd, quint8 BytesToRead, int ATimeOut, bool WaitForTerminator)
{
    // Clears the device first, so that leftovers of an earlier exchange are not taken for this
    // answer. The command goes straight to the device, without the initialisation prefix or the
    // send event.
    m_device->Limpar();
    GravarLog("TX -> " + ACmd, true);
    QByteArray resposta;
    {
        const int tempoAnterior = m_device->TimeOutMilissegundos();
        // The guard is in place before the timeout is changed, so the previous value returns even
        // when the exchange fails. An error while restoring is swallowed, so it cannot replace the
        // original one.
        auto restaurar = qScopeGuard([&] {
            try {
                m_device->SetTimeOutMilissegundos(tempoAnterior);
            } catch (...) {
            }
        });
        m_device->SetTimeOutMilissegundos(ATimeOut);
        m_device->EnviaString(ACmd);
        QThread::msleep(10);
        // BytesToRead has two meanings: the value of the terminating byte when WaitForTerminator
        // is set, otherwise the number of bytes expected.
        if (WaitForTerminator)
            resposta = m_device->LeString(ATimeOut, 0, QByteArray(1, char(BytesToRead)));
        else
            resposta = m_device->LeString(ATimeOut, BytesToRead);
    }
    GravarLog("RX <- " + resposta, true);
    return resposta;
}

TVOZaPosPrinterStatus TVOZaPosPrinter::LerStatusImpressora(int Tentativas)
{
    using S = TVOZaPosTipoStatus;
    if (Tentativas < 1)
        Tentativas = 1;
    GravarLog("LerStatusImpressora( " + Num(Tentativas) + " )");

    TVOZaPosPrinterStatus status;
    // Only serial, TCP and DLL ports are asked for status; any other reports stNaoSerial at once,
    // without contacting the printer.
    if (!m_device->IsSerialPort() && !m_device->IsTCPPort() && !m_device->IsDLLPort()) {
        status = {S::stNaoSerial};
    } else {
        const bool estavaAtivo = m_ativo;
        if (!estavaAtivo)
            Ativar();
        // A printer that was inactive is activated just for this query and closed again
        // afterwards, even after an error. One that was already active is left open.
        auto desativar = qScopeGuard([&] {
            if (estavaAtivo)
                return;
            try {
                Desativar();
            } catch (...) {
            }
        });
        for (int i = 0; i < Tentativas; ++i) {
            // Each attempt starts from an empty status, so flags from a failed read do not mix
            // with the next. The first attempt without a read error ends the loop.
            status = {};
            m_posPrinter->LerStatus(status);
            if (!status.Contem(S::stErroLeitura))
                break;
        }
        // For drawers whose sensor reports the opposite level. It is applied once, to the final
        // result, since repeating it for each attempt would cancel it out.
        if (ConfigGaveta.SinalInvertido)
            status.Alternar(S::stGavetaAberta);
    }

    if (!status.Vazio()) {
        QByteArray nomes;
        // Walks the status values by number, which relies on stErroLeitura being the last one in
        // the enumeration.
        for (int i = 0; i <= int(S::stErroLeitura); ++i)
            if (status.Contem(S(i)))
                nomes += NomeStatus(S(i)).toLatin1() + ", ";
        GravarLog("   " + nomes);
    }
    return status;
}

QString TVOZaPosPrinter::LerInfoImpressora()
{
    GravarLog("LerInfoImpressora");
    const bool estavaAtivo = m_ativo;
    if (!estavaAtivo)
        Ativar();
    // As in LerStatusImpressora, the earlier state is restored on every way out, including the
    // exception for an unsuitable port just below.
    auto desativar = qScopeGuard([&] {
        if (estavaAtivo)
            return;
        try {
            Desativar();
        } catch (...) {
        }
    });
    // DLL ports are accepted too, though the message names only serial and TCP.
    if (!m_device->IsSerialPort() && !m_device->IsTCPPort() && !m_device->IsDLLPort())
        throw EPosPrinterException(QStringLiteral("Leitura de Informações só disponivel em Portas Seriais ou TCP"));
    const QString info = m_posPrinter->LerInfo();
    if (!info.isEmpty())
        GravarLog("   " + TextoParaAnsi(info), true);
    return info;
}
