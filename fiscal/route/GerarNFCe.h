#pragma once
// A closed sale made an NFC-e: the sale read back from the database, the document built and
// authorised (or issued offline), written back to the sale exactly once, and printed. One object per
// operation.
//
// Numbering across terminals: the company's session lock is held from drawing the number until the
// write-back commits (never while printing). The number is drawn above the counter and above every
// number still pending; a document's key is put on its sale before the document leaves the terminal,
// so a document whose write-back was lost (an error, a killed program) is found and finished by the
// next issue of that company, never sent twice. The key is put with the terminal's name: a note whose
// document only that terminal holds (one issued offline, or one authorised whose file is there) is
// left to it; another terminal keeps the key, issues no second note for that sale and says which
// terminal holds it.
//
// A note sent whose answer never came may be authorised: the sale's next issue asks the authority for
// its key before any other number is drawn for the sale, and finishes the sale on that note when it
// is there (its signed file and the protocol queried), sends the same signed document again when the
// authority does not have it, and otherwise keeps the key and issues nothing, offline either.
#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QVariant>
#include <QString>
#include <chrono>
#include <functional>

namespace plat {
class Conexao;
class Consulta;
}
class AutorizarNFCe;
class NotaFiscal;
class TNFCe;
class TTravaSessao;

class GerarNFCe {
public:
    // On the connection given, else the program's main one.
    explicit GerarNFCe(plat::Conexao* conexao = nullptr);
    ~GerarNFCe();

    // True when the document exists (authorised, or signed and stored offline); when its write-back
    // failed mensagem says so. False for a refusal (another terminal issuing, a denied document, the
    // sale's note pending on another terminal, the sale's note sent without an answer and not resolved
    // now) with codigoRet and mensagem. Any failure before the document exists throws with its cause.
    // Other sales' notes pending on other terminals, which this issue left alone, are told in one
    // message once the company's lock is released.
    bool Autorizar(int id_venda, int id_empresa, bool em_contingencia);
    // After Autorizar returned false: the sale's note may be at the authority (sent, its answer lost)
    // and could not be resolved now; the key stays on the sale, and no other note for it, offline
    // either, may be issued until its query answers.
    bool notaPendente = false;
    // The sale's pending note resolved as Autorizar resolves it, before a closing on another route,
    // nothing new issued: 1 the sale has its NFC-e (written back, its receipt printed when it never
    // was), 0 none is pending (none existed, it was denied, or its resend was refused), -1 not
    // resolved now (mensagem says why; notaPendente as after Autorizar).
    int ResolverPendente(int id_venda, int id_empresa);

    // The operations on an NFC-e already issued. Each leaves its status in codigoRet and its text in
    // mensagem; a caller shows them when the result is false. A key that is not 44 digits names no
    // file: "Chave de acesso inválida: <key>", nothing read, moved or sent.
    //
    // Cancellation, resend and the cancellation of a document never sent each hold the company's
    // issuing lock for the exchange and the write-back, and under it read the sale again: a sale
    // cancelled meanwhile is refused with "Este cupom já foi cancelado!" (jaCancelada).

    // The cancellation event; on its registration ven_034 gets the protocol. A registration whose
    // write-back failed is still true, with the failure in aviso. The event service's failures raise.
    bool Cancelar(int id_venda, int id_empresa, const QString& justificativa);
    // The cancellation the fiscal sales list runs: an NFC-e never sent sends nothing and `inativar`
    // runs under the lock, the stored document kept where it is (aviso names it); any other (a
    // contingency one sent meanwhile included) sends its event and, once registered, `inativar` runs.
    // True when `inativar` cancelled the sale.
    bool CancelarVenda(int id_venda, int id_empresa, const QString& justificativa, const std::function<bool()>& inativar);
    // The receipt again from the stored document (the contingency copy until it is sent), or a PDF
    // at exactly caminho_pdf.
    bool Imprimir(int id_venda, int id_empresa, bool imprimir_pdf, const QString& caminho_pdf);
    // Voids numbers of the current company's model given (65 NFC-e, 55 NF-e); any failure is false
    // with -1 and its text.
    bool Inutilizar(const QString& justificativa, int ano, int modelo, int serie, int numero_inicial, int numero_final);
    // Sends an NFC-e issued offline; on authorisation the sale is marked sent and the offline copy
    // removed. A sale sent or cancelled meanwhile is left alone (true, ignorada). A failed update of
    // the sale raises and keeps the copy.
    bool TransmitirContingencia(int id_venda, int id_empresa);

    int codigoRet = 0;
    QString mensagem;
    // A warning for after a success (see Cancelar and CancelarVenda).
    QString aviso;
    bool jaCancelada = false;
    bool ignorada = false;

    // How long to wait for another terminal of the company to finish its issue.
    std::chrono::milliseconds esperaTrava{60000};

private:
    struct Venda;
    struct DadosOperacao;
    DadosOperacao CarregarDadosCancelamento();
    bool ChaveValida(const DadosOperacao& d);
    bool TomarTrava(TTravaSessao& trava);
    // The key checked, the company's lock taken and the sale read again under it; false with the
    // reason (jaCancelada for a sale cancelled meanwhile).
    bool LerSobTrava(TTravaSessao& trava, DadosOperacao& d);
    void Iniciar(int venda, int empresa);
    bool CancelarEvento(const DadosOperacao& d, const QString& justificativa);
    // One fixed assignment to the sale (its value bound as :valor), in a transaction of its own.
    void GravarNaVenda(const QString& atribuicao, const QVariant& valor = QVariant());
    // The sale read, and in the same round trip the company's lock tried and the pending notes read
    // into `pendentes` (see DefinirPendentes).
    void CarregarDadosVenda(Venda& v, TTravaSessao& trava, plat::Consulta& pendentes);
    void Preparar(AutorizarNFCe& b, const Venda& v);
    // Autorizar's issue; the company's lock is taken and released inside it.
    bool Emitir(int venda, int empresa, bool em_contingencia);
    // The sale's keys and the number its note takes, read under the company's lock once the pending
    // notes are resolved.
    struct Reserva;
    // The company's pending notes, this sale's keys and the counter, as one query.
    void DefinirPendentes(plat::Consulta& p);
    // `p`: DefinirPendentes' query, opened under the company's lock.
    Reserva ResolverPendentes(TNFCe& nfce, int serie, plat::Consulta& p);
    // `terminal`: the one that put the key ("" for a key of an older release: judged as this one's).
    bool ResolverChave(TNFCe& nfce, int venda, const QString& chave, const QString& terminal);
    // This sale's own pending key, resolved into m_propria; the note, when found, stays loaded in
    // `nfce` for its receipt.
    void ResolverPropria(TNFCe& nfce, const QString& chave, const QString& terminal);
    // This sale's note sent without an answer: its key asked of the authority, its signed document
    // sent again when the authority does not have it.
    void ResolverEnviada(TNFCe& nfce, const QString& chave, const QString& terminal);
    // What became of this sale's own pending note.
    struct Propria {
        // Written back now from a document whose receipt was never printed (its answer was lost).
        bool imprimir = false;
        // A denial found for it: the status and the authority's text.
        int denegada = 0;
        QString motivo;
        // The authority refused its resend: the error, its number given back.
        QString recusa;
        // Why it stays pending, unresolved.
        QString semSolucao;
    };
    Propria m_propria;
    // Emitir resolves the sale's pending note and issues nothing.
    bool m_somenteResolver = false;
    void AvisarPendentesAlheios();
    int SortearNumero(int serie);
    void MarcarPendente(const QString& chave);
    void LimparPendente(int venda);
    // The counter, the sale and its closing rows from the document, in one transaction.
    // The lines and payments are those of `carregada` when given (the sale this emission loaded),
    // else read again.
    // With `trava`, the company's lock is given back right after the COMMIT, in its round trip.
    // `assinada`, the note whose XMLOriginal `xml` is, lets the document be read on its signer's tree.
    void GravarRetorno(int venda, const QString& xml, const Venda* carregada = nullptr, TTravaSessao* trava = nullptr,
                       const NotaFiscal* assinada = nullptr);
    // A denied document: the counter advances and the marker goes; the sale gets no key.
    void GravarDenegada(int venda, int numero);
    // The sale's key, its pending key and the terminal that put that one ("" for none).
    struct ChavesVenda {
        QString chave, pendente, terminal;
    };
    ChavesVenda ChavesGravadas(int venda);
    struct Reserva {
        ChavesVenda gravadas;
        int numero = 0;
    };

    // Notes pending on other terminals that this issue left alone.
    struct PendenteAlheio {
        int venda = 0;
        QString chave, terminal;
    };
    QList<PendenteAlheio> m_alheios;

    plat::Conexao* m_conexao;
    int id_venda = 0;
    int id_empresa = 0;
};
