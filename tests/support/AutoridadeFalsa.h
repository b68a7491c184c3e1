#pragma once
// A scripted tax authority for the NF-e tests: the loopback HTTPS server (test CA, required client
// certificate) made into the SOAP services of the NF-e layout. It routes each request by its SOAP
// action (the Content-Type's action parameter or the SOAPAction header), else by the root element of
// the message, never by the envelope's prefix; it records every request; and it builds each answer
// from the request: a protocol per note of a batch, with the note's key and DigestValue, the receipt
// of a batch answered later with the protocols of that batch's notes, the situation of a key, the
// voiding of the range asked, a registration per event of a batch, the issuer's CSC codes, the
// distributed documents queued, and any other service's document as given. Each service answers the
// scenarios queued for it, then its default. As the authority does, it refuses an NF-e or an NFC-e
// its scenario would authorise when the note's own XML breaks rule 528 (an item's ICMS not its base × rate), 531
// (the ICMS base total), 564 (the goods total) or 610 (the note's total), with the rule's status; and
// a note whose key it has already authorised is refused with 204 (duplicity, naming the first
// protocol), never authorised twice. A request whose answer is lost (slow, closed) is processed all
// the same, as a real authority may have done, unless the scenario loses it on the way in.
#include "ServidorHttpsTeste.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <mutex>

namespace testsupport {

class AutoridadeFalsa {
public:
    enum class Servico {
        Status, Autorizacao, RetAutorizacao, Consulta, Inutilizacao, Cadastro, Evento, CSC, Distribuicao,
        // Any action holding "generico": the scenario's document as the answer.
        Generico, Desconhecido
    };
    enum class Transporte {
        Normal,
        // Never answers (the client's time-out ends the call). The request was processed (a note
        // authorised, an event registered) unless `perdidoNaIda`.
        Lento,
        // Closes the connection without answering; processed as Lento.
        Fechado,
        // An HTTP answer with no body.
        Vazio,
        // A SOAP answer without the result element.
        SemResultado,
    };

    // One document of a distribution answer, packed as the national environment packs it (gzip and
    // Base64); a damaged one is Base64 of bytes that are no gzip.
    struct DocumentoDistribuido {
        QString NSU;
        QString schema;
        QString xml;
        bool danificado = false;
    };

    struct Cenario {
        // The answer's status: status 107; batch 104 (processed at once) or 103 (received, with a
        // receipt); receipt 105 or 104; situation 100, 101 or any other (no protocol); voiding 102
        // or 563; register 111 or 112.
        int cStat = 0;
        // The status of each note's protocol (100, 110, 539...), in the batch's order; the last one
        // serves for the notes after it.
        QList<int> cStatProt;
        Transporte transporte = Transporte::Normal;
        // Lento or Fechado: the request lost before the authority had it (the note never reached it),
        // instead of the answer lost after it processed the request.
        bool perdidoNaIda = false;
        // The result element with a namespace prefix.
        bool prefixado = false;
        // The answer document as escaped text inside the result element.
        bool escapado = false;
        // Written as given (already escaped as XML) in xMotivo and, when not empty, xMsg.
        QString xMotivo;
        QString xMsg;
        // Situation: the cancellation as an event (110111), or in the old retCancNFe form.
        bool cancelamentoEvento = false;
        bool cancelamentoAntigo = false;
        // Status: the moment and the average time the answer gives.
        QString dhRecbto;
        int tMed = 1;
        // Replaces the protocol's digest.
        QString digVal;
        // Events: the results in the reverse order of the batch (each event's status from cStatProt,
        // 135 by default; the batch's from cStat, 128 by default).
        bool retornoInvertido = false;
        // Distribution: the documents (137 without any, 138 with, unless cStat says otherwise) and the
        // NSUs of the answer.
        QList<DocumentoDistribuido> documentos;
        QString ultNSU = QStringLiteral("000000000000000");
        QString maxNSU = QStringLiteral("000000000000000");
        // The generic service's answer document.
        QString documento = QStringLiteral("<retGenerico><cStat>1</cStat></retGenerico>");
    };

    // The secret code of the CSC id the fake reports (150 lists ids 1 and 2; 151 gives id 3).
    static QString CodigoCSC(int id);

    struct Pedido {
        Servico servico = Servico::Desconhecido;
        // The SOAP action as received (without quotes), and where it came from.
        QString acao;
        bool acaoNoContentType = false;
        QString envelope;
        // The message inside the body element, unzipped when it came zipped.
        QString dados;
        // The body element (nfeDadosMsg, nfeDadosMsgZip, consultaCadastro...).
        QString elementoCorpo;
        QString raiz;
        QString caminho;
        QString certificadoCliente;
    };

    AutoridadeFalsa();
    AutoridadeFalsa(const AutoridadeFalsa&) = delete;
    AutoridadeFalsa& operator=(const AutoridadeFalsa&) = delete;

    QString url(const QString& caminho) const { return m_servidor.url(caminho); }
    // A service table in the configuration's INI format whose homologation sections (NFCe_SP_H,
    // NFe_SP_H, NFe_BA_H, NFe_MT_H, NFe_RS_H, NFCe_RS_H, NFe_SVC-AN_H, NFe_SVC-RS_H) point here,
    // for layouts 3.10 and 4.00. `hostSVRS` names the SVC-RS addresses' host ("localhost" keeps the
    // certificate valid while the address differs from the others).
    QStringList TabelaServicos(const QString& hostSVRS = QStringLiteral("localhost")) const;

    // As the real services do, connections kept between requests (off by default).
    void manterConexoes(bool manter) { m_servidor.manterConexoes(manter); }
    int conexoes() const { return m_servidor.conexoes(); }

    // The notes it receives kept in a file, as an authority keeps them whoever asks and whenever: the
    // notes the file holds are known at once, and each note received from now on is written to it
    // before the answer goes. Without it the notes live as long as this object. One line a note: its
    // key, its DigestValue and the status its protocol gave (100 authorised, 110 denied, a rejection's
    // status, 0 when its batch was not processed); a line of two fields is an authorised note. Several
    // fakes may share one file: with SituacaoPelasNotas a key one of them does not know is looked for
    // in the file again, so the processes of a load run ask one authority.
    void GuardarNotasEm(const QString& arquivo);
    // The situation query (without a status of its scenario) answered from the notes received, as the
    // authority answers it: an authorised note 100 and a denied one its status, with the note's
    // protocol; a key it never authorised nor denied 217, "not in the database". Off by default: every
    // key is then authorised, with a protocol made from the key.
    void SituacaoPelasNotas(bool sim);
    // The protocol number the fake gives the note of a key, in its authorisation and in its situation.
    static QString NumeroProtocolo(const QString& chave);

    // Told of each note it authorises (its protocol made with an authorising status), before the
    // answer goes, on the server's thread: for a check that asks which notes the authority holds,
    // whatever became of the answers.
    void aoAutorizar(std::function<void(const QString& chave)> aviso);

    void roteirizar(Servico servico, const Cenario& cenario);
    QList<Pedido> pedidos() const;
    QList<Pedido> pedidos(Servico servico) const;

private:
    RespostaHttp Responder(const PedidoHttp& http);
    QString Documento(Servico servico, const Pedido& p, const Cenario& c);
    QString Protocolo(const QString& chave, const QString& digVal, int cStat, const Cenario& c) const;

    struct Nota {
        QString chave;
        QString digest;
        // The rule the note breaks (528, 531, 564, 610, or 204 for a key already authorised) and its
        // text; 0 for none.
        int regra = 0;
        QString motivo;
    };
    // The note's protocol: a status that would authorise it gives way to the rule it breaks.
    QString ProtocoloNota(const Nota& nota, int cStat, const Cenario& c) const;
    // The status the note's protocol gives (its rule's when it breaks one).
    static int StatusNota(const Nota& nota, int cStat);

    // A note received: its digest and the status its protocol gave.
    struct Registro {
        QString digest;
        int cStat = 0;
    };
    // Under m_mutex: the notes received kept, in memory and in the file, with their statuses; a key
    // already authorised keeps its first protocol.
    void Registrar(const QList<Nota>& notas, const QList<int>& status);
    // Under m_mutex: the notes of the file read again.
    void LerArquivoNotas();

    mutable std::mutex m_mutex;
    QMap<Servico, std::deque<Cenario>> m_roteiros;
    QList<Pedido> m_pedidos;
    // The notes of each batch, by receipt, and every note seen, by key.
    QMap<QString, QList<Nota>> m_lotes;
    QMap<QString, Registro> m_notas;
    QString m_arquivoNotas;
    bool m_situacaoPelasNotas = false;
    std::function<void(const QString& chave)> m_aoAutorizar;
    QMap<QString, QList<int>> m_statusPorRecibo;
    int m_recibos = 0;
    ServidorHttpsTeste m_servidor;
};

}  // namespace testsupport
