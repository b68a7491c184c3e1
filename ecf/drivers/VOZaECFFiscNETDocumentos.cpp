// The FiscNET documents besides the fiscal receipt: non-fiscal receipts, linked receipts and their
// reversal, managerial reports, the X reading and the Z reduction; the drawer, paper feed and cut,
// summer time, the cheque reader, the recovery of a stuck printer, and the printer's formatting and
// bar-code sequences.
#include "VOZaECFFiscNET.h"

#include <TextoAnsi.h>
#include <VOZaECFDono.h>
#include <VOZaECFRotinas.h>
#include <VOZaECFTipos.h>
#include <VOZaPosPrinterTipos.h>

#include <Relogio.h>

#include <algorithm>

namespace fiscnet_documentos {

// The longest text one "ImprimeTexto" carries.
constexpr int MaxBlocoTexto = 492;

// Tells one printer failure from another by a piece of its message, upper and lower case
// distinguished. EstornaCCD looks for an error's name this way and ReducaoZ for an error's number,
// so both depend on the wording of the exception.
bool Contem(const std::exception& e, const char* texto)
{
    return QString::fromUtf8(e.what()).contains(QLatin1String(texto));
}

// Text that is no integer gives 0 and no error; a caller that must refuse bad input checks it
// itself, as RegistraItemNaoFiscal does.
int Inteiro(const QString& t)
{
    return t.trimmed().toInt();
}

// The models that take ESC "!" for their print modes.
bool ModoPorEscExclamacao(const QString& Modelo)
{
    // The search runs from the list to the model: the model's name has to occur somewhere in this
    // string, so a shorter name such as "ELGIN" matches too. An empty name occurs in every string,
    // hence the test ahead of it.
    return !Modelo.isEmpty() &&
           QStringLiteral("3202DT|X5|ELGIN FIT|ELGIN K|URANO/1FIT LOGGER|ZPM/1FIT LOGGER").contains(Modelo);
}

}  // namespace fiscnet_documentos

using namespace fiscnet_documentos;

// --- non-fiscal receipts ---------------------------------------------------------------------------

void TVOZaECFFiscNET::AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("AbreCupomNaoFiscal"));
    c.SetTimeOut(5);
    // The identification goes out even when empty, while a blank name or address leaves its
    // parameter out altogether. The cuts to 29, 30 and 80 characters are made before the
    // conversion to ANSI.
    c.AddParamString(QStringLiteral("IdConsumidor"), plat::TextoParaAnsi(CPF_CNPJ.left(29)));
    if (!Nome.trimmed().isEmpty())
        c.AddParamString(QStringLiteral("NomeConsumidor"), plat::TextoParaAnsi(Nome.left(30)));
    if (!Endereco.trimmed().isEmpty())
        c.AddParamString(QStringLiteral("EnderecoConsumidor"), plat::TextoParaAnsi(Endereco.left(80)));
    Enviar();
}

void TVOZaECFFiscNET::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray&)
{
    // The code is checked before the command is begun, so a bad one raises an error with nothing
    // sent to the printer.
    bool ok = false;
    const int codigo = CodCNF.trimmed().toInt(&ok);
    if (!ok)
        throw EVOZaECFCMDInvalido(QStringLiteral("Comprovante Não Fiscal inválido: ") + CodCNF);
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("EmiteItemNaoFiscal"));
    c.SetTimeOut(5);
    c.AddParamInteger(QStringLiteral("CodNaoFiscal"), codigo);
    c.AddParamDouble(QStringLiteral("Valor"), Valor);
    Enviar();
}

void TVOZaECFFiscNET::NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                                        const QByteArray& Obs, int)
{
    // The payment may be refused (some firmwares pay a voucher by itself); a closing refused with
    // the observation is tried once without it.
    NaoFiscalCompletoPeloDono(CodCNF, Valor, CodFormaPagto, true, [&] {
        try {
            fpDono->FechaNaoFiscal(Obs, 0);
        } catch (const std::exception&) {
            // This second attempt has no handler of its own: if it fails as well, its error is the
            // one that leaves the lambda.
            fpDono->FechaNaoFiscal(QByteArray(), 0);
        }
    });
}

// --- linked receipts --------------------------------------------------------------------------------

void TVOZaECFFiscNET::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString&,
                                         const plat::Decimal& Valor)
{
    // The lookup just proves that the method is in the payment table; what is sent below is the
    // code the caller gave, not the entry found.
    if (!AchaFPGIndice(CodFormaPagto))
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento: ") + CodFormaPagto + QStringLiteral(" não foi cadastrada."));
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("AbreCreditoDebito"));
    c.SetTimeOut(5);
    c.AddParamInteger(QStringLiteral("CodMeioPagamento"), Inteiro(CodFormaPagto));
    c.AddParamInteger(QStringLiteral("COO"), Inteiro(COO));
    c.AddParamDouble(QStringLiteral("Valor"), Valor);
    Enviar();
}

void TVOZaECFFiscNET::LinhaCupomVinculado(const QByteArray& Linha)
{
    // The text of a linked receipt takes the same path as that of a managerial report, with the
    // same wrapping and division into blocks.
    LinhaRelatorioGerencial(Linha, 0);
}

int TVOZaECFFiscNET::EstornaCCD(bool Todos)
{
    // Reversal starts from the last document issued, so unless that is a linked receipt there is
    // nothing to do and the count is 0.
    if (GetTipoUltimoDocumento() != docCCD)
        return 0;
    int coo = 0;
    bool ok = false;
    coo = GetNumCupom().toInt(&ok);
    if (!ok)
        coo = 0;
    const QByteArray operador = plat::TextoParaAnsi(Operador());
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    int estornados = 0;
    while (coo > 0 && estornados < MaxRodadasEstorno) {
        try {
            c.SetNomeComando(QStringLiteral("EstornaCreditoDebito"));
            c.AddParamInteger(QStringLiteral("COO"), coo);
            Enviar();
        } catch (const EVOZaECFErro& e) {
            if (Todos && Contem(e, "ErroCMDCOOInvalido"))
                break;
            throw;
        }
        // Each reversal is closed by its own EncerraDocumento before the next number is tried; a
        // failure here is outside the try and ends the whole operation.
        c.SetNomeComando(QStringLiteral("EncerraDocumento"));
        c.AddParamString(QStringLiteral("Operador"), operador);
        Enviar();
        --coo;
        ++estornados;
        if (!Todos)
            break;
    }
    return estornados;
}

// --- managerial reports -----------------------------------------------------------------------------

void TVOZaECFFiscNET::AbreRelatorioGerencial(int Indice)
{
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    if (Indice == 0) {
        // Report 0 is this program's own: created the first time it is asked for.
        try {
            // The answer is not used, just whether the request succeeds: an EVOZaECFErro leads to
            // the definition below. If that fails too, the error leaves before AbreGerencial is
            // sent.
            c.SetNomeComando(QStringLiteral("LeGerencial"));
            c.AddParamInteger(QStringLiteral("CodGerencial"), 0);
            Enviar();
        } catch (const EVOZaECFErro&) {
            c.SetNomeComando(QStringLiteral("DefineGerencial"));
            c.AddParamInteger(QStringLiteral("CodGerencial"), 0);
            c.AddParamString(QStringLiteral("DescricaoGerencial"), "Relatorio Gerencial");
            c.AddParamString(QStringLiteral("NomeGerencial"), "Relatorio Gerencial");
            Enviar();
        }
    }
    c.SetNomeComando(QStringLiteral("AbreGerencial"));
    c.SetTimeOut(5);
    c.AddParamInteger(QStringLiteral("CodGerencial"), Indice);
    Enviar();
}

void TVOZaECFFiscNET::LinhaRelatorioGerencial(const QByteArray& Linha, int)
{
    // The width is also the fallback block size below, so it must be at least 1: a block of 0
    // bytes would remove nothing and the loop would not end.
    const int colunas = qMax(1, fpColunas);
    QByteArray texto = plat::TextoParaAnsi(QuebraLinhasECF(plat::AnsiParaTexto(Linha), colunas, 0));
    while (!texto.isEmpty()) {
        int tamanho = int(texto.size());
        if (tamanho > MaxBlocoTexto) {
            // A long text is cut just after the last line break within the limit, so that no line
            // is split between two blocks: a break at offset 479 gives a block of 480 bytes.
            // Without a break the search gives -1, the size becomes 0, and one column width is
            // taken instead.
            tamanho = int(texto.left(MaxBlocoTexto).lastIndexOf('\n')) + 1;
            if (tamanho <= 0)
                tamanho = colunas;
        }
        const QByteArray bloco = texto.left(tamanho);
        // The time-out grows by one for every four line breaks. A block of 10 gives 2 and does not
        // wait for the printing; it takes 16, giving 4, to pass the test below.
        const int tempo = int(bloco.count('\n')) / 4;
        TVOZaECFFiscNETComando& c = *fsFiscNETComando;
        c.SetNomeComando(QStringLiteral("ImprimeTexto"));
        c.SetTimeOut(tempo);
        c.AddParamString(QStringLiteral("TextoLivre"), bloco);
        SetAguardaImpressao(tempo > 3);
        Enviar();
        // A block of exactly one width with no break of its own may be followed by one in the
        // text. That break is dropped along with the block, so the next does not start with an
        // empty line: at 48 columns, 48 bytes are sent and 49 removed.
        if (tamanho == colunas && !bloco.endsWith('\n') && texto.mid(tamanho, 1) == "\n")
            ++tamanho;
        texto.remove(0, tamanho);
    }
}

// --- readings ---------------------------------------------------------------------------------------

void TVOZaECFFiscNET::LeituraX()
{
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("EmiteLeituraX"));
    c.SetTimeOut(30);
    // "I" has the reading printed; LeituraXSerial sends the same command with "S" to receive it
    // over the line.
    c.AddParamString(QStringLiteral("Destino"), "I");
    c.AddParamString(QStringLiteral("Operador"), plat::TextoParaAnsi(Operador()));
    Enviar();
}

void TVOZaECFFiscNET::ReducaoZ(const QDateTime& DataHora)
{
    // An invalid time means that "Hora" is left out, which is how the second attempt below leaves
    // the time to the printer.
    const auto emite = [this](const QDateTime& hora) {
        TVOZaECFFiscNETComando& c = *fsFiscNETComando;
        c.SetNomeComando(QStringLiteral("EmiteReducaoZ"));
        c.SetTimeOut(900);
        if (hora.isValid())
            c.AddParamDateTime(QStringLiteral("Hora"), hora, 'H');
        c.AddParamString(QStringLiteral("Operador"), plat::TextoParaAnsi(Operador()));
        Enviar();
    };
    try {
        emite(DataHora);
    } catch (const EVOZaECFErro& e) {
        // 8092: the printer will not take the computer's time; once more on its own clock.
        if (!DataHora.isValid() || !Contem(e, "8092"))
            throw;
        // The repeat happens once and unguarded, so a second refusal reaches the caller.
        emite(QDateTime());
    }
}

// --- the device -------------------------------------------------------------------------------------

void TVOZaECFFiscNET::AbreGaveta()
{
    fsFiscNETComando->SetNomeComando(QStringLiteral("AbreGaveta"));
    Enviar();
}

void TVOZaECFFiscNET::PulaLinhas(int NumLinhas)
{
    // Zero asks for the configured gap between receipts, not for no feed at all.
    const int linhas = NumLinhas == 0 ? LinhasEntreCupons() : NumLinhas;
    fsFiscNETComando->SetNomeComando(QStringLiteral("AvancaPapel"));
    // The feed is sent as 30 units a line, so 5 lines go as 150.
    fsFiscNETComando->AddParamInteger(QStringLiteral("Avanco"), linhas * 30);
    Enviar();
}

void TVOZaECFFiscNET::CortaPapel(bool CorteParcial)
{
    fsFiscNETComando->SetNomeComando(QStringLiteral("CortaPapel"));
    fsFiscNETComando->AddParamInteger(QStringLiteral("TipoCorte"), CorteParcial ? 1 : 0);
    Enviar();
    plat::Esperar(100);
}

void TVOZaECFFiscNET::MudaHorarioVerao()
{
    // Sends the opposite of the state just read, so a second call undoes the first.
    MudaHorarioVerao(!GetHorarioVerao());
}

void TVOZaECFFiscNET::MudaHorarioVerao(bool EHorarioVerao)
{
    fsFiscNETComando->SetNomeComando(QStringLiteral("AcertaHorarioVerao"));
    fsFiscNETComando->AddParamInteger(QStringLiteral("EntradaHV"), EHorarioVerao ? 1 : 0);
    Enviar();
}

void TVOZaECFFiscNET::CancelaImpressaoCheque()
{
    fsFiscNETComando->SetNomeComando(QStringLiteral("ChancelaCheque"));
    Enviar();
}

QByteArray TVOZaECFFiscNET::LeituraCMC7()
{
    SetAguardaImpressao(true);
    fsFiscNETComando->SetNomeComando(QStringLiteral("LeTexto"));
    fsFiscNETComando->AddParamString(QStringLiteral("NomeTexto"), "CMC7Documento");
    Enviar();
    plat::Esperar(500);
    // The value comes from the answer to the last Enviar, so no other command may be sent between
    // that call and this read.
    return fsFiscNETResposta->Valor("ValorTexto");
}

void TVOZaECFFiscNET::CorrigeEstadoErro(bool Reducao)
{
    // The general recovery comes first, outside the try, so its own failure reaches the caller.
    // The restart is sent only if the printer is still not free afterwards.
    TVOZaECFClass::CorrigeEstadoErro(Reducao);
    try {
        if (GetEstado() != estLivre) {
            fsFiscNETComando->SetNomeComando(QStringLiteral("ReinicializaEquipamento"));
            Enviar();
            plat::Esperar(200);
        }
    } catch (const std::exception&) {
        // a printer that will not restart is left as the recovery found it
    }
}

// --- formatting and bar codes ------------------------------------------------------------------------

QByteArray TVOZaECFFiscNET::TraduzirTag(const QByteArray& ATag)
{
    // ESC "!" sets all print modes at once, so on these models either closing tag ends both
    // expanded and bold, and opening one replaces the other. The explicit length of 3 keeps the
    // zero byte, which would otherwise end the literal.
    const bool esc = ModoPorEscExclamacao(fsModeloECF);
    if (ATag == "<e>")
        return esc ? QByteArray("\x1B\x21\x20", 3) : QByteArray("\x0E");
    if (ATag == "</e>")
        return esc ? QByteArray("\x1B\x21\x00", 3) : QByteArray();
    // The literal is split because "E" is a hexadecimal digit and would be read as part of the
    // escape "\x1B".
    if (ATag == "<n>")
        return esc ? QByteArray("\x1B\x21\x08", 3) : QByteArray("\x1B" "E");
    if (ATag == "</n>")
        return esc ? QByteArray("\x1B\x21\x00", 3) : QByteArray("\x1B" "F");
    return {};
}

QByteArray TVOZaECFFiscNET::TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo)
{
    // The numbers are the symbology codes of the ESC/POS command GS "k" in its zero-terminated
    // form. A tag not in the table returns its content unchanged, as plain text.
    static const struct {
        const char* tag;
        char m;
    } sistemas[] = {{"<upca>", 0}, {"<ean13>", 2}, {"<ean8>", 3}, {"<code39>", 4}, {"<inter>", 5}, {"<codabar>", 6}};
    const auto s = std::find_if(std::begin(sistemas), std::end(sistemas), [&](const auto& x) { return ATag == x.tag; });
    if (s == std::end(sistemas))
        return Conteudo;
    const TVOZaECFConfigBarras* barras = ConfigBarras();
    QByteArray r;
    // GS "H" 2 prints the digits under the bars and GS "f" 0 picks their font; otherwise GS "H" 0
    // turns them off. The final zero is appended apart, being the parameter of the last command.
    if (barras && barras->MostrarCodigo)
        r += QByteArray("\x1DH\x02\x1D" "f", 5) + '\0';
    else
        r += QByteArray("\x1DH", 2) + '\0';
    // The height travels in one byte, so 300 is sent as 255. Zero or less sends no command and
    // leaves the printer's current height.
    if (barras && barras->Altura > 0)
        r += QByteArray("\x1Dh") + char(qBound(1, barras->Altura, 255));
    // The width is held between 2 and 6: 1 goes as 2 and 9 as 6.
    if (barras && barras->LarguraLinha > 0)
        r += QByteArray("\x1Dw") + char(qBound(2, barras->LarguraLinha, 6));
    // The settings above must precede this command, which prints the bars. The closing zero marks
    // the end of the data, so the content cannot hold a zero byte itself.
    r += QByteArray("\x1Dk") + s->m + Conteudo + '\0';
    return r;
}
