/*
 * Refuses to sign, telling a wrong certificate back-end apart from missing COM.
 */
#include "VOZaDFeXsMsXmlCapicom.h"

#include "VOZaDFeCapicom.h"
#include "VOZaDFeException.h"

QString TDFeSSLXmlSignMsXmlCapicom::Assinar(const QString&, const QString&, const QString&, const QString&,
                                            const QString&, const QString&, const QString&)
{
    // This test comes first, so a configuration mistake is reported before the COM error.
    if (!dynamic_cast<TDFeCapicom*>(&FpDFeSSL.SSLCryptClass()))
        throw EVOZaDFeException(QStringLiteral("Erro de configuração. SSLCryptClass não é TDFeCapicom"));
    TDFeCapicom::ErroCOM();
}
