-- The numeric code of an outgoing NF-e's access key, drawn at its first send and kept: a resend in the
-- same month builds the same key, so an authorisation whose answer was lost is recognised (204).
alter table nota_saida add column codigo_numerico integer;
