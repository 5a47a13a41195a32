if exists (select 1 from J4Protocol) if 1 = 1 update J4Protocol set LogText = ? where SmObjID = ?
drop table if exists [#x]]y]