#pragma once
// The driver of a plain POS printer working as an ECF: the printer answers nothing, so the driver
// keeps the whole fiscal state itself (identity, counters, day totals, the rate, payment-form and
// non-fiscal-receipt tables, the open or last document) in its state file "VOZaECF" + ECF number +
// ".INI" in the program folder, saved after every change, and prints each document as plain text
// lines with a few control strings of the printer.
//
// Every document goes through the print buffer: its lines are written to the buffer file (the state
// file's name with ".BUF") before the state is saved, and the file is emptied once they are on
// paper, so a document cut short by a crash is printed at the next activation, never twice.
// While active the driver holds an exclusive lock on its state file; a second program on the same
// file is refused.
//
// Four units: the core, the print path and the state file (VOZaECFNaoFiscal.cpp), the document
// frame, the day rules and the sale receipt (VOZaECFNaoFiscalCupom.cpp), the tables
// (VOZaECFNaoFiscalTabelas.cpp), the other documents and the X and Z (VOZaECFNaoFiscalRelatorios.cpp).
// Money, quantities and rates are exact decimals; numbers and dates on paper and in the state file
// are Brazilian whatever the machine's locale.
//
// PreencheMascaraItem, the routine that fills one letter of the item-line mask, is written here in
// the header, whole: the component's journal copy builds its item lines with the same routine, and
// the component's library never links the drivers, so both include it and neither links the other.
#include <VOZaECFClass.h>

#include <Decimal.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QFile;
class TVOZaECFArquivoIni;
namespace plat {
class TravaArquivo;
}

// --- the records of the emulated printer (plain values, copied whole into the snapshot) ------------

class TVOZaECFNaoFiscalAliquota {
public:
    plat::Decimal fsAliquota;  // percent
    bool fsISS = false;        // service tax rate (type "S")
    plat::Decimal fsTotalDia;  // sold since the last Z
    QString fsDescricao;
};

class TVOZaECFNaoFiscalFormaPagamento {
public:
    QString fsDescricao;
    plat::Decimal fsTotalDia;
    QString fsIndice;  // two-digit code
};

class TVOZaECFNaoFiscalComprovanteNaoFiscal {
public:
    QString fsDescricao;
    plat::Decimal fsTotalDia;
    QString fsIndice;  // two-digit code
};

class TVOZaECFNaoFiscalItemCupom {
public:
    QString fsDescricao;
    plat::Decimal fsValorUnit;
    plat::Decimal fsQtd;  // 0 once the item is cancelled
    int fsPosAliq = 0;    // position in the rate list, from 0
    QString fsCodigo;
    plat::Decimal fsBaseICMS;  // net item total
    plat::Decimal fsDesconto;  // money adjustment of the item; negative is a discount
};

class TVOZaECFNaoFiscalPagamentoCupom {
public:
    plat::Decimal fsValorPago;  // negative for the change line
    int fsPosFPG = 0;           // position in the payment-form list, from 0
};

class TVOZaECFNaoFiscalCNFCupom {
public:
    plat::Decimal fsValor;
    int fsPosCNF = 0;  // position in the non-fiscal-receipt list, from 0
};

// --- the line formatting every document of the emulator uses ----------------------------------------

namespace naofiscal {

// The text followed by blanks up to N, or its first N characters.
QString AlinhaEsquerda(const QString& Texto, int N);
// Blanks, then the text, up to N; a longer text is cut to its first N characters.
QString AlinhaDireita(const QString& Texto, int N, QChar Preenche = QLatin1Char(' '));
// floor((N - length) / 2) blanks, the text, blanks up to N; a longer text is cut to N.
QString Centraliza(const QString& Texto, int N);
// The number with "0" on its left up to D digits; a longer number stays whole.
QString ZeroEsquerda(qint64 Numero, int D);
// Cut to N; without "|" left-aligned in N; otherwise trimmed and every "|" made a run of blanks so
// the line measures exactly N, the last runs one blank longer when the blanks do not divide evenly.
QString Justifica(const QString& Texto, int N);
// CR LF made LF, then pieces ending at a LF (dropped) or after N characters, each followed by LF; a
// cut right after "<" or "</" moves two characters on, so a formatting tag is never split. An
// empty text gives one LF.
QString QuebraLinhas(const QString& Texto, int N);
// N times the character ("-" or "=").
QString Linha(int N, QChar Caractere);
// To D decimals, halves to the even neighbour.
plat::Decimal Arredonda(const plat::Decimal& Valor, int D);
// A control string in the state file's notation: each byte "#" and its decimal code, joined by ","
// (27, 64 gives "#27,#64"); an empty string an empty text.
QString CodigosParaTexto(const QByteArray& Bytes);
// The way back: trimmed, split at ","; "#" and an integer is that byte (low 8 bits), anything else
// is taken as it stands (in Windows-1252); the pieces joined.
QByteArray TextoParaCodigos(const QString& Texto);

}  // namespace naofiscal

class TVOZaECFNaoFiscal : public TVOZaECFClass {
public:
    explicit TVOZaECFNaoFiscal(QObject* AOwner);
    ~TVOZaECFNaoFiscal() override;

    // === core and print path ===========================================================================

    // Control strings of the printer, read and written as they stand.
    QByteArray CmdImpCondensado() const { return fsCmdImpCondensado; }
    void SetCmdImpCondensado(const QByteArray& v) { fsCmdImpCondensado = v; }
    QByteArray CmdImpExpandidoUmaLinha() const { return fsCmdImpExpandidoUmaLinha; }
    void SetCmdImpExpandidoUmaLinha(const QByteArray& v) { fsCmdImpExpandidoUmaLinha = v; }
    QByteArray CmdImpFimExpandido() const { return fsCmdImpFimExpandido; }
    void SetCmdImpFimExpandido(const QByteArray& v) { fsCmdImpFimExpandido = v; }
    QByteArray CmdImpZera() const { return fsCmdImpZera; }
    void SetCmdImpZera(const QByteArray& v) { fsCmdImpZera = v; }
    QByteArray GavetaCmd() const { return fsGavetaCmd; }
    void SetGavetaCmd(const QByteArray& v) { fsGavetaCmd = v; }
    QByteArray CortaPapelCompletoCmd() const { return fsCortaPapelCompletoCmd; }
    void SetCortaPapelCompletoCmd(const QByteArray& v) { fsCortaPapelCompletoCmd = v; }
    QByteArray CortaPapelParcialCmd() const { return fsCortaPapelParcialCmd; }
    void SetCortaPapelParcialCmd(const QByteArray& v) { fsCortaPapelParcialCmd = v; }

    // The state file: the path set by the host, else the one in use, else the program folder +
    // "VOZaECF" + ECF number ("001" when unknown) + ".INI".
    QString NomeArqINI() const { return GetNomeArqINI(); }
    void SetNomeArqINI(const QString& AValue);
    QString GetNomeArqINI() const;
    // The print-buffer file beside the state file.
    QString NomeArqBuffer() const;

    // Takes the lock on the state file, reads it (or makes a new emulated printer, with the legal
    // notice), checks the printer is on line, prints what an earlier run left in the buffer file.
    void Ativar() override;
    // Closes the buffer file and lets go of the lock, then the base deactivation.
    void Desativar() override;
    // The command as text wrapped to the columns and printed; the text is the answer. No state is
    // checked or changed.
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;

    // === document frame and day rules =================================================================

    TVOZaECFEstado GetEstado() override;
    bool GetHorarioVerao() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    bool GetArredonda() override;
    QDateTime GetDataMovimento() override;
    QString GetNumCupom() override;
    QString GetNumGNF() override;
    QString GetNumGRG() override;
    QString GetNumCDC() override;
    QString GetNumCCF() override;
    QString GetNumCRO() override;
    QString GetNumECF() override;
    QString GetNumSerie() override;
    QString GetIE() override;
    QString GetCNPJ() override;
    QString GetIM() override;
    QString GetPAF() override;
    QString GetUsuarioAtual() override;
    QString GetSubModeloECF() override;
    QString GetNumVersao() override;
    QDateTime GetDataHoraSB() override;
    QByteArray GetCliche() override;
    plat::Decimal GetGrandeTotal() override;
    plat::Decimal GetVendaBruta() override;
    plat::Decimal GetSubtotal() override;
    plat::Decimal GetTotalPago() override;
    plat::Decimal GetTotalSubstituicaoTributaria() override;
    plat::Decimal GetTotalNaoTributado() override;
    plat::Decimal GetTotalIsencao() override;
    int GetNumUltItem() override;

    // === sale receipt ==================================================================================

    void AbreCupom() override;
    void VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                   const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                   const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                   const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                   int CodDepartamento) override;
    void SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaItemVendido(int NumItem) override;
    void CancelaCupom(int NumCOOCancelar) override;

    // === non-fiscal receipts, reports, linked receipts, drawer and cutter ==============================

    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    // Closes a report or a linked receipt; nothing happens when none is open.
    void FechaRelatorio() override;
    void AbreGaveta() override;
    void CortaPapel(bool CorteParcial) override;

    // === X reading and Z reduction =====================================================================

    void LeituraX() override;
    // The date and time are the emulated printer's own clock; DataHora is not used.
    void ReducaoZ(const QDateTime& DataHora) override;

    // === tables ========================================================================================

    using TVOZaECFClass::AchaICMSAliquota;
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS) override;
    void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    TVOZaECFFormaPagamento* AchaFPGDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase,
                                             bool IgnorarAcentos) override;
    void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    TVOZaECFComprovanteNaoFiscal* AchaCNFDescricao(const QString& Descricao, bool BuscaExata,
                                                   bool IgnorarCase) override;
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao) override;

protected:
    // === core and print path ===========================================================================

    // The legal notice (Yes, No, Cancel); any answer but Yes raises "Uso indevido do emulador".
    void AvisoLegal();
    // The snapshot taken before a state change, and the way back. Restoring also empties the print
    // buffer and saves the restored state, so the file never keeps a change that did not happen; a
    // failure there is logged, and the error that made the caller restore is the one that passes on.
    void GuardaVariaveis();
    void RestauraVariaveis();
    // Opens the buffer file at activation, loading what an earlier run left in it.
    void AbreArqBuffer();
    // Every buffer line to the buffer file (synced), before the state that prints them is saved.
    void GravaArqBuffer();
    // Empties the buffer file and the buffer.
    void ZeraBuffer();
    // Each buffer line and CR LF to the printer, then ZeraBuffer.
    void ImprimeBuffer();
    // One text to the printer (in Windows-1252), then waits until it is on line again, at most the
    // device's TimeOut: then EVOZaECFErro "Impressora: NaoFiscal não está pronta.".
    void EnviaTexto(const QByteArray& Texto);
    void EnviaTexto(const QString& Texto);
    // Each line and CR LF, the waiting flag raised for the whole list.
    void ImprimeLinhas(const QStringList& Linhas);
    // The width of an expanded line: half the columns when the printer has an expanded command.
    int ColunasExpandido() const;
    // A control string as it goes into a text line.
    static QString TextoComando(const QByteArray& Comando);

    // === state file ====================================================================================

    // The whole state to the store and the store to the file (one atomic, synced write); the item
    // sections only when their number changed.
    void GravaArqINI();
    // Reads the state file, or makes the initial state (and the file) when there is none.
    void LeArqINI();
    // The store as it stands to the file, for an operation that changed only some keys.
    void SalvaArqINI();
    // The store of the state file (in memory between saves).
    TVOZaECFArquivoIni& ArqINI();
    // A printer command of the state file's "Impressora" section, decoded; Padrao when the key is
    // missing, nothing when it is there and empty.
    QByteArray ComandoINI(const QString& Chave, const QByteArray& Padrao);
    // Section names of the lists: "Item_Cupom" + 3 digits, the others + 2 digits.
    static QString SecaoItem(int Indice);
    static QString SecaoLista(const QString& Prefixo, int Indice);
    // The item's keys into the store (the items' writer and VendeItem share it).
    void GravaItemINI(int Indice);

    // === document frame and day rules =================================================================

    // The header lines (cliché, date, time and COO) at the top of Lista.
    void GeraCabecalho(QStringList& Lista);
    // The footer lines at the end of the print buffer.
    void GeraRodape();
    // Opens a document whose first lines are in the buffer: the date and on-line checks, the next COO,
    // the header printed, the buffer saved, the state saved, the buffer printed.
    void IniciaDocumento(bool NovoDia);
    // The state saved and the buffer printed, the buffer emptied whether they went through or not.
    void GravaEImprimeBuffer();
    // The buffer of a document already open printed; a failure empties the buffer and passes on.
    void ImprimeContinuacao();
    // The day total of the rate at that position, to the cent (0 when there is none).
    plat::Decimal TotalDiaAliquota(int Posicao) const;

    // === sale receipt ==================================================================================

    // "COMPROVANTE  * NAO FISCAL *" and the item header at the end of the buffer.
    void GeraTituloCupom();
    // Qtd x ValorUnitario to the cent: the ABNT rounding, or truncated when items are not rounded.
    plat::Decimal CalculaTotalItem(const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario) const;
    // The text between the one-line-expanded command and its end.
    QString LinhaExpandida(const QString& Texto) const;
    // The text cut into pieces of the columns, one buffer line each.
    void AdicionaEmPedacos(const QString& Texto);
    // The rate an item was sold at.
    TVOZaECFNaoFiscalAliquota& AliquotaDoItem(const TVOZaECFNaoFiscalItemCupom& Item);

    // === X reading and Z reduction =====================================================================

    void ExecutaLeituraX();
    // The counters, the day totals by rate, form and non-fiscal type, and the footer, at the end of
    // the print buffer.
    void GeraTotaisLeitura();

    // === tables ========================================================================================

    // Position (from 0) of the first entry whose code is exactly Indice, or -1.
    int PosicaoFormaPagamento(const QString& Indice) const;
    int PosicaoComprovanteNaoFiscal(const QString& Indice) const;

    // === fields, in the order of the emulated printer ==================================================

    QString fsNomeArqINI;
    std::unique_ptr<QFile> fsArqBuf;
    QStringList fsBuffer;
    QString fsArqINI;
    QString fsNumSerie;
    QString fsNumECF;
    QString fsIE;
    QString fsCNPJ;
    QString fsPAF;
    QString fsIM;
    int fsCRO = 1;
    QStringList fsCabecalho;
    QStringList fsCabecalhoItem;
    QString fsMascaraItem;
    QByteArray fsGavetaCmd;
    QByteArray fsCortaPapelCompletoCmd;
    QByteArray fsCortaPapelParcialCmd;
    bool fsVERAO = false;
    QDateTime fsDia;
    int fsReducoesZ = 0;
    int fsLeiturasX = 0;
    int fsCuponsCancelados = 0;
    plat::Decimal fsCuponsCanceladosTotal;
    int fsCOOInicial = 0;
    int fsCOOFinal = 0;
    int fsNumCupom = 0;
    int fsNumGNF = 0;
    int fsNumGRG = 0;
    int fsNumCDC = 0;
    int fsNumCER = 0;
    plat::Decimal fsGrandeTotal;
    plat::Decimal fsVendaBruta;
    int fsNumCCF = 0;
    plat::Decimal fsSubTotal;
    plat::Decimal fsTotalPago;
    QString fsEXEName;
    std::vector<TVOZaECFNaoFiscalAliquota> fsAliquotas;
    std::vector<TVOZaECFNaoFiscalFormaPagamento> fsFormasPagamento;
    std::vector<TVOZaECFNaoFiscalComprovanteNaoFiscal> fsComprovantesNaoFiscais;
    std::vector<TVOZaECFNaoFiscalItemCupom> fsItensCupom;
    int fsItensCount = 0;
    std::vector<TVOZaECFNaoFiscalPagamentoCupom> fsPagamentosCupom;
    std::vector<TVOZaECFNaoFiscalCNFCupom> fsCNFCupom;

    // The snapshot.
    bool fswVERAO = false;
    QDateTime fswDia;
    TVOZaECFEstado fswESTADO = estNaoInicializada;
    int fswReducoesZ = 0;
    int fswLeiturasX = 0;
    int fswCuponsCancelados = 0;
    plat::Decimal fswCuponsCanceladosTotal;
    int fswCOOInicial = 0;
    int fswCOOFinal = 0;
    int fswNumCupom = 0;
    int fswNumGNF = 0;
    int fswNumGRG = 0;
    int fswNumCDC = 0;
    int fswNumCER = 0;
    plat::Decimal fswGrandeTotal;
    plat::Decimal fswVendaBruta;
    int fswNumCCF = 0;
    plat::Decimal fswSubTotal;
    plat::Decimal fswTotalPago;
    std::vector<TVOZaECFNaoFiscalAliquota> fswAliquotas;
    std::vector<TVOZaECFNaoFiscalFormaPagamento> fswFormasPagamento;
    std::vector<TVOZaECFNaoFiscalComprovanteNaoFiscal> fswComprovantesNaoFiscais;
    std::vector<TVOZaECFNaoFiscalItemCupom> fswItensCupom;
    std::vector<TVOZaECFNaoFiscalPagamentoCupom> fswPagamentosCupom;
    // The non-fiscal entries come back with the rest: an entry whose save failed is not left in
    // the list for a later cancellation to take off a day total that never got it.
    std::vector<TVOZaECFNaoFiscalCNFCupom> fswCNFCupom;

    QByteArray fsCmdImpCondensado;
    QByteArray fsCmdImpExpandidoUmaLinha;
    QByteArray fsCmdImpFimExpandido;
    QByteArray fsCmdImpZera;

private:
    // The store of the state file and the lock on it, both held from activation to deactivation.
    std::unique_ptr<TVOZaECFArquivoIni> fsIni;
    std::unique_ptr<plat::TravaArquivo> fsTrava;
};

// The result is as long as Mascara. Each position of Mascara holding Letra takes the next character of Valor
// (from the first position and first character, or with DaDireita from the last position and the last
// character backwards), a blank once Valor is used up; every other position keeps Base's character there, a
// blank past Base's end. What Valor has beyond the letter's positions is dropped (at its right, or with
// DaDireita at its left).
inline QString PreencheMascaraItem(const QString& Base, const QString& Mascara, QChar Letra, bool DaDireita,
                                   const QString& Valor)
{
    const qsizetype n = Mascara.size();
    QString r(n, QLatin1Char(' '));
    qsizetype usados = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype i = DaDireita ? n - 1 - k : k;
        if (Mascara[i] == Letra) {
            if (usados < Valor.size())
                r[i] = DaDireita ? Valor[Valor.size() - 1 - usados] : Valor[usados];
            ++usados;
        } else if (i < Base.size()) {
            r[i] = Base[i];
        }
    }
    return r;
}
