// The component's operations on the printer's tables: the label of each for the command log, the
// driver's work, and the descriptions between the printer's code page and the program's text.
#include "VOZaECF.h"

#include "VOZaECFTabelas.h"

#include <TextoAnsi.h>

namespace {

// Labels are joined as byte arrays, so a QString goes into them as UTF-8.
QByteArray texto(const QString& s)
{
    return s.toUtf8();
}

}  // namespace

// Rewrites each Descricao in place: the text goes back to ANSI bytes, which the driver then reads
// in the printer's code page. It takes whatever the entry holds as still undecoded, so it must run
// once per load, straight after the driver has filled the list; a second run would decode text
// that is already decoded. Any list works here as long as its entries have a Descricao.
template <class Lista>
void TVOZaECF::DecodificarDescricoes(Lista* lista)
{
    // With no table there is nothing to decode, and the loop below would dereference null.
    if (!lista)
        return;
    for (const auto& item : *lista)
        item->Descricao = fsECF->DecodificarPaginaDeCodigoECF(plat::TextoParaAnsi(item->Descricao));
}

// The reverse path, for text going to the printer: the code page's bytes are carried in a QString
// as ANSI text. The caller's own variable is overwritten, so anything that needs the readable text
// must use it before this call.
void TVOZaECF::CodificarDescricao(QString& Descricao)
{
    Descricao = plat::AnsiParaTexto(fsECF->CodificarPaginaDeCodigoECF(Descricao));
}

// --- rates and non-taxed totalizers ------------------------------------------------------------------

TVOZaECFAliquotas* TVOZaECF::Aliquotas()
{
    Rotulo("Aliquotas");
    // A plain pointer into the driver's table; the caller must not free it, nor rely on it after
    // the table is loaded again.
    return fsECF->Aliquotas();
}

void TVOZaECF::CarregaAliquotas()
{
    Rotulo("CarregaAliquotas");
    // Rates have an index and a value but no description, so no decoding follows, unlike the loads
    // of the tables that have one. The same holds for the non-taxed totalizers.
    fsECF->CarregaAliquotas();
}

void TVOZaECF::LerTotaisAliquota()
{
    Rotulo("LerTotaisAliquota");
    fsECF->LerTotaisAliquota();
}

// The text is passed by non-const reference down to the driver, which can therefore change the
// caller's variable. The label is built first and shows the text as it came in.
TVOZaECFAliquota* TVOZaECF::AchaICMSAliquota(QString& AliquotaICMS)
{
    RotuloSeVazio("AchaICMSAliquota( " + texto(AliquotaICMS) + " )");
    return fsECF->AchaICMSAliquota(AliquotaICMS);
}

TVOZaECFAliquota* TVOZaECF::AchaICMSAliquota(const plat::Decimal& Aliquota, QChar Tipo)
{
    RotuloSeVazio("AchaICMSAliquota( " + NumeroNoRotuloECF(Aliquota) + " , " + texto(QString(Tipo)) + " )");
    return fsECF->AchaICMSAliquota(Aliquota, Tipo);
}

TVOZaECFAliquota* TVOZaECF::AchaICMSIndice(const QString& Indice)
{
    // Trimming is the only change made to an index here: " 01 " goes on as "01", while "1" is not
    // padded. Label and search use the same trimmed text.
    const QString indice = Indice.trimmed();
    RotuloSeVazio("AchaICMSIndice( " + texto(indice) + " )");
    return fsECF->AchaICMSIndice(indice);
}

// The type and the position go to the driver as given, and the table is not loaded again here; the
// methods that program payment forms, reports and vouchers do reload theirs.
void TVOZaECF::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao)
{
    Rotulo("ProgramaAliquota( " + NumeroNoRotuloECF(Aliquota) + " , " + texto(QString(Tipo)) + " , " + texto(Posicao) + " )");
    fsECF->ProgramaAliquota(Aliquota, Tipo, Posicao);
}

void TVOZaECF::CarregaTotalizadoresNaoTributados()
{
    Rotulo("CarregaTotalizadoresNaoTributados");
    fsECF->CarregaTotalizadoresNaoTributados();
}

void TVOZaECF::LerTotaisTotalizadoresNaoTributados()
{
    Rotulo("LerTotaisTotalizadoresNaoTributados");
    fsECF->LerTotaisTotalizadoresNaoTributados();
}

TVOZaECFTotalizadorNaoTributado* TVOZaECF::AchaTotalizadorNaoTributadoIndice(const QString& Indice)
{
    const QString indice = Indice.trimmed();
    RotuloSeVazio("AchaTotalizadorNaoTributadoIndice( " + texto(indice) + " )");
    return fsECF->AchaTotalizadorNaoTributadoIndice(indice);
}

// Sets no label of its own, unlike the index search above, but trims the index in the same way.
plat::Decimal TVOZaECF::SomaTotalizadorNaoTributadoIndice(const QString& Indice)
{
    return fsECF->SomaTotalizadorNaoTributadoIndice(Indice.trimmed());
}

// --- payment forms -----------------------------------------------------------------------------------

TVOZaECFFormasPagamento* TVOZaECF::FormasPagamento()
{
    Rotulo("FormasPagamento");
    return fsECF->FormasPagamento();
}

// The order matters: the driver fills the table first, then its descriptions are decoded. If the
// driver raises, the decoding is not reached. The list is taken from the driver directly, because
// this class's FormasPagamento() would set its own label over the one of this load.
void TVOZaECF::CarregaFormasPagamento()
{
    Rotulo("CarregaFormasPagamento");
    fsECF->CarregaFormasPagamento();
    DecodificarDescricoes(fsECF->FormasPagamento());
}

void TVOZaECF::LerTotaisFormaPagamento()
{
    Rotulo("LerTotaisFormaPagamento");
    fsECF->LerTotaisFormaPagamento();
}

// Descricao goes as given, neither trimmed nor put in the printer's code page, since
// CarregaFormasPagamento leaves the descriptions as program text. This is the only description
// search here that can also ignore accents.
TVOZaECFFormaPagamento* TVOZaECF::AchaFPGDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase,
                                                   bool IgnorarAcentos)
{
    RotuloSeVazio("AchaFPGDescricao( " + texto(Descricao) + ", " + FlagNoRotuloECF(BuscaExata) + ", " +
                  FlagNoRotuloECF(IgnorarCase) + ", " + FlagNoRotuloECF(IgnorarAcentos) + " )");
    return fsECF->AchaFPGDescricao(Descricao, BuscaExata, IgnorarCase, IgnorarAcentos);
}

TVOZaECFFormaPagamento* TVOZaECF::AchaFPGIndice(const QString& Indice)
{
    const QString indice = Indice.trimmed();
    RotuloSeVazio("AchaFPGIndice( " + texto(indice) + " )");
    return fsECF->AchaFPGIndice(indice);
}

// Programs one payment form in a fixed order: label, encoding, driver, reload. On return Descricao
// holds the encoded text instead of the one passed in, even when the driver raises, so a caller
// that still needs the original keeps a copy.
void TVOZaECF::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao)
{
    // The label comes before the encoding so that it shows the readable description.
    Rotulo("ProgramaFormaPagamento( " + texto(Descricao) + " , " + FlagNoRotuloECF(PermiteVinculado) + " , " +
           texto(Posicao) + " )");
    CodificarDescricao(Descricao);
    fsECF->ProgramaFormaPagamento(Descricao, PermiteVinculado, Posicao);
    // Reads the table back so that the list reflects what was programmed, with descriptions
    // decoded again. The nested call sets its own label, and entries found earlier should be
    // searched for again, as the list may have been rebuilt.
    CarregaFormasPagamento();
}

// --- managerial reports ------------------------------------------------------------------------------

TVOZaECFRelatoriosGerenciais* TVOZaECF::RelatoriosGerenciais()
{
    Rotulo("RelatoriosGerenciais");
    return fsECF->RelatoriosGerenciais();
}

// Same order as for the payment forms: load first, then decode once.
void TVOZaECF::CarregaRelatoriosGerenciais()
{
    Rotulo("CarregaRelatoriosGerenciais");
    fsECF->CarregaRelatoriosGerenciais();
    DecodificarDescricoes(fsECF->RelatoriosGerenciais());
}

void TVOZaECF::LerTotaisRelatoriosGerenciais()
{
    Rotulo("LerTotaisRelatoriosGerenciais");
    fsECF->LerTotaisRelatoriosGerenciais();
}

TVOZaECFRelatorioGerencial* TVOZaECF::AchaRGDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase)
{
    RotuloSeVazio("AchaRGDescricao( " + texto(Descricao) + ", " + FlagNoRotuloECF(BuscaExata) + ", " +
                  FlagNoRotuloECF(IgnorarCase) + " )");
    return fsECF->AchaRGDescricao(Descricao, BuscaExata, IgnorarCase);
}

TVOZaECFRelatorioGerencial* TVOZaECF::AchaRGIndice(const QString& Indice)
{
    const QString indice = Indice.trimmed();
    RotuloSeVazio("AchaRGIndice( " + texto(indice) + " )");
    return fsECF->AchaRGIndice(indice);
}

// Despite the plural name it programs a single report. As with payment forms, Descricao comes back
// encoded, and the reload happens only if the driver did not raise.
void TVOZaECF::ProgramaRelatoriosGerenciais(QString& Descricao, const QString& Posicao)
{
    Rotulo("ProgramaRelatoriosGerenciais( " + texto(Descricao) + " , " + texto(Posicao) + " )");
    CodificarDescricao(Descricao);
    fsECF->ProgramaRelatorioGerencial(Descricao, Posicao);
    CarregaRelatoriosGerenciais();
}

// --- non-fiscal receipt kinds ------------------------------------------------------------------------

TVOZaECFComprovantesNaoFiscais* TVOZaECF::ComprovantesNaoFiscais()
{
    Rotulo("ComprovantesNaoFiscais");
    return fsECF->ComprovantesNaoFiscais();
}

void TVOZaECF::CarregaComprovantesNaoFiscais()
{
    Rotulo("CarregaComprovantesNaoFiscais");
    fsECF->CarregaComprovantesNaoFiscais();
    DecodificarDescricoes(fsECF->ComprovantesNaoFiscais());
}

void TVOZaECF::LerTotaisComprovanteNaoFiscal()
{
    Rotulo("LerTotaisComprovanteNaoFiscal");
    fsECF->LerTotaisComprovanteNaoFiscal();
}

TVOZaECFComprovanteNaoFiscal* TVOZaECF::AchaCNFDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase)
{
    RotuloSeVazio("AchaCNFDescricao( " + texto(Descricao) + ", " + FlagNoRotuloECF(BuscaExata) + ", " +
                  FlagNoRotuloECF(IgnorarCase) + " )");
    return fsECF->AchaCNFDescricao(Descricao, BuscaExata, IgnorarCase);
}

TVOZaECFComprovanteNaoFiscal* TVOZaECF::AchaCNFIndice(const QString& Indice)
{
    const QString indice = Indice.trimmed();
    RotuloSeVazio("AchaCNFIndice( " + texto(indice) + " )");
    return fsECF->AchaCNFIndice(indice);
}

// Searches by the payment method's code tied to the voucher, not by the voucher's own index; for
// the index there is AchaCNFIndice.
TVOZaECFComprovanteNaoFiscal* TVOZaECF::AchaCNFFormaPagamento(const QString& CodFPG)
{
    const QString codigo = CodFPG.trimmed();
    Rotulo("AchaCNFFormaPagamento( " + texto(codigo) + " )");
    return fsECF->AchaCNFFormaPagamento(codigo);
}

// Only Descricao passes through the code page; Tipo and Posicao reach the driver unchanged.
// Descricao comes back encoded, and the table is loaded again at the end.
void TVOZaECF::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao)
{
    Rotulo("ProgramaComprovanteNaoFiscal( " + texto(Descricao) + " , " + texto(Tipo) + " , " + texto(Posicao) + " )");
    CodificarDescricao(Descricao);
    fsECF->ProgramaComprovanteNaoFiscal(Descricao, Tipo, Posicao);
    CarregaComprovantesNaoFiscais();
}

// --- units of measure --------------------------------------------------------------------------------

TVOZaECFUnidadesMedida* TVOZaECF::UnidadesMedida()
{
    Rotulo("UnidadesMedida");
    return fsECF->UnidadesMedida();
}

void TVOZaECF::CarregaUnidadesMedida()
{
    Rotulo("CarregaUnidadesMedida");
    fsECF->CarregaUnidadesMedida();
    DecodificarDescricoes(fsECF->UnidadesMedida());
}

TVOZaECFUnidadeMedida* TVOZaECF::AchaUMDDescricao(const QString& Descricao)
{
    RotuloSeVazio("AchaUMDDescricao( " + texto(Descricao) + " )");
    return fsECF->AchaUMDDescricao(Descricao);
}

TVOZaECFUnidadeMedida* TVOZaECF::AchaUMDIndice(const QString& Indice)
{
    const QString indice = Indice.trimmed();
    RotuloSeVazio("AchaUMDIndice( " + texto(indice) + " )");
    return fsECF->AchaUMDIndice(indice);
}

// There is no position to choose, and this method does not load the table again itself;
// CarregaUnidadesMedida is the call that does. Descricao still comes back encoded.
void TVOZaECF::ProgramaUnidadeMedida(QString& Descricao)
{
    Rotulo("ProgramaUnidadeMedida( " + texto(Descricao) + " )");
    CodificarDescricao(Descricao);
    fsECF->ProgramaUnidadeMedida(Descricao);
}
