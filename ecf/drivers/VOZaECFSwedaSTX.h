#pragma once
// The driver of the Sweda printers of the STX protocol. Every request is one frame (STX, sequence,
// command text, ETX, sum of the bytes); the printer acknowledges it with one byte and answers in
// reply blocks of the same shape (task, type, four-digit return code, data), each acknowledged in
// turn. Information registers ("34|" + name) are kept in a cache until the next command that may
// change them.
#include <VOZaECFClass.h>
#include <VOZaECFTabelas.h>

#include <QByteArray>
#include <QDateTime>
#include <QFunctionPointer>
#include <QString>

#include <functional>
#include <memory>

// One information register as last read: its name as asked ("A4") and its data.
class TVOZaECFSwedaInfo34 {
public:
    QString FSecao;
    QByteArray FDados;
};

// The registers read since the last command that may have changed them.
class TVOZaECFSwedaCache : public TVOZaECFLista<TVOZaECFSwedaInfo34> {
public:
    // The first entry of exactly this name (case counts), else -1.
    int AchaSecao(const QString& Secao) const;
};

class TVOZaECFBibliotecaFabricante;

class TVOZaECFSwedaSTX : public TVOZaECFClass {
public:
    explicit TVOZaECFSwedaSTX(QObject* AOwner);
    ~TVOZaECFSwedaSTX() override;

    void Ativar() override;
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    bool VerificaFimImpressao(QDateTime& TempoLimite) override;
    QByteArray RetornaInfoECF(const QString& Registrador) override;

    // The frame of a command, advancing the sequence (43 to 254, then 43 again); empty for an
    // empty command.
    QByteArray PreparaCmd(const QByteArray& cmd);
    static quint8 CalcCheckSum(const QByteArray& Dados);
    // The reply from its first STX on, without the state notifications ("!" blocks) but the
    // cheque reader's (code 110).
    static QByteArray RemoveBlocosEstado(const QByteArray& Retorno);
    // A character, ESC and a count n stand for n - 30 of that character.
    static QByteArray DescompactaRetorno(const QByteArray& Retorno);
    static QString DescricaoErro(int CodigoErro);
    // NUL bytes made blanks, the text cut before its first ETX (the framing of a later block).
    static QByteArray LimpaRetornoInfo(const QByteArray& Dados);
    // The value with exactly that many decimals and a comma, whatever the machine's locale.
    static QByteArray FormataValor(int Decimais, const plat::Decimal& Valor);
    // The text of the reading blocks (type ">") of a reply, joined.
    static QByteArray ExtraiRetornoLeitura(const QByteArray& Retorno);

    // --- the counters and identity the issuing route reads --------------------------------------
    QString GetNumCupom() override;
    QString GetNumSerie() override;
    plat::Decimal GetSubtotal() override;

    // --- registers, counters, totals and the last Z ------------------------------------------------
    QDateTime GetDataHora() override;
    QString GetNumECF() override;
    QString GetNumLoja() override;
    QString GetNumSerieMFD() override;
    QString GetNumVersao() override;
    plat::Decimal GetTotalPago() override;
    QString GetNumReducoesZRestantes() override;
    QString GetCNPJ() override;
    QString GetIE() override;
    QString GetIM() override;
    QByteArray GetCliche() override;
    QString GetUsuarioAtual() override;
    QDateTime GetDataHoraSB() override;
    QString GetSubModeloECF() override;
    QString GetPAF() override;
    QDateTime GetDataMovimento() override;
    QDateTime GetDataHoraUltimaReducaoZ() override;
    plat::Decimal GetGrandeTotal() override;
    QString GetNumCRO() override;
    QString GetNumCCF() override;
    QString GetNumGNF() override;
    QString GetNumGRG() override;
    QString GetNumCDC() override;
    QString GetNumCFC() override;
    QString GetNumGNFC() override;
    QString GetNumCRZ() override;
    QString GetNumCFD() override;
    QString GetNumNCN() override;
    plat::Decimal GetVendaBruta() override;
    plat::Decimal GetTotalTroco() override;
    plat::Decimal GetTotalAcrescimos() override;
    plat::Decimal GetTotalDescontos() override;
    plat::Decimal GetTotalCancelamentos() override;
    plat::Decimal GetTotalAcrescimosISSQN() override;
    plat::Decimal GetTotalDescontosISSQN() override;
    plat::Decimal GetTotalCancelamentosISSQN() override;
    plat::Decimal GetTotalAcrescimosOPNF() override;
    plat::Decimal GetTotalDescontosOPNF() override;
    plat::Decimal GetTotalCancelamentosOPNF() override;
    plat::Decimal GetTotalSubstituicaoTributaria() override;
    plat::Decimal GetTotalNaoTributado() override;
    plat::Decimal GetTotalIsencao() override;
    plat::Decimal GetTotalSubstituicaoTributariaISSQN() override;
    plat::Decimal GetTotalNaoTributadoISSQN() override;
    plat::Decimal GetTotalIsencaoISSQN() override;
    QString GetNumCOOInicial() override;
    int GetNumUltItem() override;
    QString GetDadosUltimaReducaoZ() override;
    bool GetHorarioVerao() override;
    bool GetChequePronto() override;
    bool GetParamDescontoISSQN() override;

    // --- documents ----------------------------------------------------------------------------------
    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                  const QByteArray& Observacao, bool ImprimeVinculado) override;
    void FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;
    void NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                           const QByteArray& Obs, int IndiceBMP) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    void FechaRelatorio() override;
    void LeituraX() override;
    void ReducaoZ(const QDateTime& DataHora) override;
    void CorrigeEstadoErro(bool Reducao) override;
    void AbreGaveta() override;
    void ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                       const QString& Cidade, const QDateTime& Data, const QString& Observacao) override;
    void CancelaImpressaoCheque() override;
    QByteArray LeituraCMC7() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void CortaPapel(bool CorteParcial) override;
    QByteArray TraduzirTag(const QByteArray& ATag) override;
    QByteArray TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo) override;

    // --- readings over the protocol ------------------------------------------------------------------
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas, TVOZaECFTipoDocumentoSet Documentos) override;
    void LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                          TVOZaECFTipoDocumentoSet Documentos) override;
    void LeituraXSerial(QStringList& Linhas) override;

    // --- files made by the maker's library (CONVECF) --------------------------------------------------
    void EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos) override;
    void EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos) override;
    void ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade) override;
    void ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade,
                        TVOZaECFTipoContador TipoContador) override;
    void ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo) override;
    void ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD Tipo, const QByteArray& NomeArquivo,
                                const QByteArray& StrInicial, const QByteArray& StrFinal) override;
    void PafMF_GerarCAT52(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& DirArquivos,
                          const QString& NumeroSerie) override;
    // "Cod.: " + the library's result, with its meaning when it has a known one.
    static QString DescricaoErroDLL(int Codigo);

    // The Z record of "65|9999" (the last Z) or "65|0000" (the day in progress): the cleaned reply
    // from its 17th character on.
    QByteArray RegistroRZ(const QByteArray& Comando);
    // The amount that follows a total's name (blank-filled to 5) at its first place in the record;
    // 0 when the name is not there.
    static plat::Decimal LerValorRZ(const QByteArray& Registro, const QString& Nome);

    // --- fiscal receipt and state ----------------------------------------------------------------
    TVOZaECFEstado GetEstado() override;
    bool GetGavetaAberta() override;
    bool GetPoucoPapel() override;
    void AbreCupom() override;
    void VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                   const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                   const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                   const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                   int CodDepartamento) override;
    void DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo, const QString& DescontoAcrescimo,
                                       const QString& TipoDescontoAcrescimo, int NumItem) override;
    void CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto) override;
    void CancelaItemVendido(int NumItem) override;
    void SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaCupom(int NumCOOCancelar) override;
    void IdentificaOperador(const QString& Nome) override;
    void IdentificaPAF(const QString& NomeVersao, const QString& MD5) override;

    // --- tables ------------------------------------------------------------------------------------
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao) override;
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS) override;
    using TVOZaECFClass::AchaICMSAliquota;
    void CarregaTotalizadoresNaoTributados() override;
    void LerTotaisTotalizadoresNaoTributados() override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao) override;

    // What the link keeps, for the tests and the readings built on it.
    quint8 SEQ() const { return fsSEQ; }
    QString VerProtocolo() const { return fsVerProtocolo; }
    const TVOZaECFSwedaCache& Cache34() const { return fsCache34; }
    QByteArray RespostasComando() const { return fsRespostasComando; }

private:
    // A register through the component, which logs the reading.
    QByteArray Registro(const QString& Nome);
    // The consumer identification, its last field "0" at opening and "1" at closing.
    void EnviaConsumidor(char Momento);
    // One A4 counter (raw: cut, then trimmed), from position 1.
    QString ContadorA4(int Posicao, int Tamanho);
    // The Z, and once more after the open receipt is cancelled when the printer refuses it with
    // code 0058; a second refusal passes on.
    void ReducaoZ(const QDateTime& DataHora, bool CorrigeCupomAberto);
    // The embedded bar-code command of a report line.
    QByteArray MontaCodBarras(char Tipo, const QByteArray& Conteudo);
    // A reading sent back as text: the reading blocks' text, in lines, in place of what Linhas held.
    void LeituraTexto(const QByteArray& Comando, int TempoLimite, QStringList& Linhas);
    // The library bound once; its connection opened with SWC.INI written; the calls with the driver
    // inactive and active again afterwards exactly when it was before.
    void LoadDLLFunctions();
    void AbrePortaDLL();
    void ExecutaNaBiblioteca(const std::function<void()>& Chamadas, bool IgnoraErroAoVoltar = false);
    void ChamaDownloadMFD(const QByteArray& Arquivo, const char* Tipo, const QByteArray& Inicio, const QByteArray& Fim);
    void ChamaDownloadMF(const QByteArray& Arquivo);
    void ReproduzMemoria(const char* Tipo, const QByteArray& Inicio, const QByteArray& Fim,
                         const QByteArray& NomeArquivo, bool ComMF, const char* Contexto);
    // Where the library leaves its binary copies: the program folder's "SWEDA/<serial>/".
    QString PastaCopiasBinarias();

    std::shared_ptr<TVOZaECFBibliotecaFabricante> fsBiblioteca;
    QFunctionPointer xECF_AbreConnectC = nullptr, xECF_FechaPortaSerial = nullptr, xECF_DownloadMFD = nullptr,
                     xECF_DownloadMF = nullptr, xECF_ReproduzirMemoriaFiscalMFD = nullptr,
                     xECF_GeraRegistrosCAT52MFD = nullptr;
    plat::Decimal TotalOperacoes(const char* Registrador, int Posicao);
    plat::Decimal TotalNaoTributado(const char* Indice);

    quint8 fsSEQ = 42;
    QString fsVerProtocolo;
    TVOZaECFSwedaCache fsCache34;
    QByteArray fsRespostasComando;
    quint8 fsFalhasRX = 0;
    bool fsPoucoPapel = false;
    QString fsSubModelo;
    QString fsApplicationPath;
    // The deadline of the reply stops moving here, so a printer that never ends a reply or a print
    // cannot hold the till past the time-out question.
    QDateTime fsLimiteEspera;
};
