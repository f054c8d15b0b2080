-- Kelvo customer management: demo data, for a database just created with kelvocrm.sql.
--
-- Scripting variables (sqlcmd -v NAME='value'; kelvosql takes the same), each an Argon2id hash
-- string as libsodium's crypto_pwhash_str writes it, never a clear-text password:
--   ADMIN_PWD_HASH  password hash of "admin" (系统管理员, role admin)
--   USER1_PWD_HASH  password hash of "tiavesk" (王芳, role user; the unrestricted user code, who
--                   sees every customer)
--   USER2_PWD_HASH  password hash of "liuyang" (刘洋, role user)
-- Example:
--   sqlcmd -S <server> -U <login> -d kelvocrm -b -f 65001 -i kelvocrm-demo.sql
--          -v ADMIN_PWD_HASH='$argon2id$...' USER1_PWD_HASH='$argon2id$...' USER2_PWD_HASH='$argon2id$...'
--
-- Every date is relative to the server's clock at load time, so memos fall in the last months and
-- plans around today whenever the script runs; forecast months likewise. Codes keep the program's
-- formats: customer "YYYYMM" + 3 digits restarting each month, opportunity "YYYYMM" + 3 digits
-- running on across months, plan "YYYYMMDD" + 4 digits restarting each day. The program numbers
-- its own codes on from the largest of these, so it never hands out one used here.

-- Plan and edit dates are given as 'YYYY-MM-DD' texts, as the program writes them; this reads them
-- the same under any login language.
SET DATEFORMAT ymd
GO

-- Users. Passwords are Argon2id hash strings handed in as scripting variables.
INSERT INTO Bs_User (cUserCode, cUserName, cPwd, cRoleName) VALUES ('admin', '系统管理员', '$(ADMIN_PWD_HASH)', 'admin')
INSERT INTO Bs_User (cUserCode, cUserName, cPwd, cRoleName) VALUES ('tiavesk', '王芳', '$(USER1_PWD_HASH)', 'user')
INSERT INTO Bs_User (cUserCode, cUserName, cPwd, cRoleName) VALUES ('liuyang', '刘洋', '$(USER2_PWD_HASH)', 'user')
GO

-- Top menus of the ordinary users; an administrator sees them all without rows here.
INSERT INTO BS_UserPower (cUserCode, cPowerCode) VALUES ('tiavesk', 'XT')
INSERT INTO BS_UserPower (cUserCode, cPowerCode) VALUES ('tiavesk', 'CRM')
INSERT INTO BS_UserPower (cUserCode, cPowerCode) VALUES ('tiavesk', 'AppSetUp')
INSERT INTO BS_UserPower (cUserCode, cPowerCode) VALUES ('tiavesk', 'Hlp')
INSERT INTO BS_UserPower (cUserCode, cPowerCode) VALUES ('liuyang', 'XT')
INSERT INTO BS_UserPower (cUserCode, cPowerCode) VALUES ('liuyang', 'CRM')
INSERT INTO BS_UserPower (cUserCode, cPowerCode) VALUES ('liuyang', 'Hlp')
GO

-- Customers: creation month and running number in the code, state and grade mostly on the
-- opportunity; non-customers carry their own state.
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202510001', '北京华信科技有限公司', '华信科技', '软件外包与系统集成，年采购预算约五十万。', 'liuyang', DATEADD(day, -420, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202511001', '本公司内部事务', '本公司', '工作计划、总结与目标。', 'admin', DATEADD(day, -400, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202511002', '上海东方物流股份有限公司', '东方物流', '华东区仓储配送，关注运输管理系统。', 'tiavesk', DATEADD(day, -400, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202511003', '广州长城电子有限公司', '长城电子', '电子元器件贸易，三个门店。', 'liuyang', DATEADD(day, -380, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202512001', '深圳前海金融服务有限公司', '前海金融', '供应链金融，信息化要求高。', 'admin', DATEADD(day, -360, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202512002', '杭州E联网络科技有限公司', 'E联网络', '电商代运营，团队年轻。', 'tiavesk', DATEADD(day, -350, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202601001', '南京金陵建设集团有限公司', '金陵建设', '建筑施工，项目部分散在省内各市。', 'liuyang', DATEADD(day, -330, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202602001', '成都天府餐饮管理有限公司', '天府餐饮', '连锁餐饮二十余家门店。', 'tiavesk', DATEADD(day, -310, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202602002', '武汉长江机械制造有限公司', '长江机械', '机床制造，老客户介绍。', 'liuyang', DATEADD(day, -300, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202602003', '重庆山城汽车配件有限公司', '山城汽配', '汽车零部件二级供应商。', 'admin', DATEADD(day, -290, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202603001', '天津滨海化工有限公司', '滨海化工', '精细化工，安全生产要求严格。', 'liuyang', DATEADD(day, -270, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate, cCusState, cForcastMonth)
VALUES ('202603002', '西安古城文化传媒有限公司', '古城传媒', '广告与活动策划。', 'tiavesk', DATEADD(day, -260, GETDATE()), '非客户', '')
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202604001', '苏州精密仪器有限公司', '精密仪器', '检测仪器生产，外资背景。', 'liuyang', DATEADD(day, -240, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202604002', '青岛海湾啤酒有限公司', '海湾啤酒', '区域啤酒品牌，渠道管理需求。', 'admin', DATEADD(day, -230, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202605001', '厦门鹭岛贸易有限公司', '鹭岛贸易', '进出口贸易，主要做东南亚市场。', 'tiavesk', DATEADD(day, -220, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202605002', '长沙湘江医药有限公司', '湘江医药', '医药流通，GSP 认证。', 'liuyang', DATEADD(day, -200, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202606001', '郑州中原粮油有限公司', '中原粮油', '粮油加工与批发。', 'admin', DATEADD(day, -190, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate, cCusState, mForcastMoney, cForcastMonth)
VALUES ('202606002', '济南泉城纺织有限公司', '泉城纺织', '纺织出口，订单季节性强。', 'liuyang', DATEADD(day, -180, GETDATE()), '非客户', 15000, REPLACE(CONVERT(char(7), DATEADD(day, -30, GETDATE()), 120), '-', '.'))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202606003', '沈阳盛京重型设备有限公司', '盛京重型', '重型设备制造，决策周期长。', 'tiavesk', DATEADD(day, -170, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202607001', '大连海韵船舶服务有限公司', '海韵船舶', '船舶维修与配件。', 'liuyang', DATEADD(day, -160, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202607002', '昆明春城花卉有限公司', '春城花卉', '鲜切花种植与冷链配送。', 'tiavesk', DATEADD(day, -150, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202607003', '福州闽江电器有限公司', '闽江电器', '小家电生产。', 'admin', DATEADD(day, -140, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202608001', '宁波甬港五金有限公司', '甬港五金', '五金工具出口。', 'liuyang', DATEADD(day, -120, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202609001', '无锡太湖纺机有限公司', '太湖纺机', '纺织机械，售后服务网点多。', 'tiavesk', DATEADD(day, -100, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate, cCusGrade)
VALUES ('202609002', '哈尔滨冰城食品有限公司', '冰城食品', '速冻食品，冷库管理。', 'liuyang', DATEADD(day, -90, GETDATE()), '13-小单')
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202609003', '石家庄华北医疗器械有限公司', '华北医疗', '医疗器械经销。', 'admin', DATEADD(day, -75, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate, cCusGrade)
VALUES ('202610001', '南昌赣江印务有限公司', '赣江印务', '包装印刷。', 'tiavesk', DATEADD(day, -60, GETDATE()), '01-未跟进')
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202610002', '贵阳黔山茶业有限公司', '黔山茶业', '茶叶种植与销售，线上渠道为主。', 'liuyang', DATEADD(day, -45, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate, cCusGrade)
VALUES ('202611001', '兰州金城新能源有限公司', '金城新能源', '光伏电站运维。', 'tiavesk', DATEADD(day, -30, GETDATE()), '02-跟进中')
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202612001', '太原晋阳煤机配件有限公司', '晋阳煤机', '煤矿机械配件。', 'liuyang', DATEADD(day, -12, GETDATE()))
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202612002', '合肥庐州智能家居有限公司', '庐州智能', '智能家居方案，新成立。', 'tiavesk', DATEADD(day, -4, GETDATE()))
GO

-- Each customer is assigned to its creator, some also to a colleague.
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202510001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('admin', '202511001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('tiavesk', '202511002')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202511003')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('admin', '202512001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('tiavesk', '202512002')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202601001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('tiavesk', '202602001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202602002')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('admin', '202602003')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202603001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('tiavesk', '202603002')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202604001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('admin', '202604002')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('tiavesk', '202605001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202605002')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('admin', '202606001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202606002')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('tiavesk', '202606003')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202607001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('tiavesk', '202607002')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('admin', '202607003')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202608001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('tiavesk', '202609001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202609002')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('admin', '202609003')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('tiavesk', '202610001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202610002')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('tiavesk', '202611001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202612001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('tiavesk', '202612002')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('tiavesk', '202512001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('tiavesk', '202602003')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('tiavesk', '202604002')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202606001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202609003')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('liuyang', '202607003')
GO

-- Opportunities; 金陵建设 has two and so shows twice in the customer list.
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202608001', '202605001', '普通客户', '01-未跟进', NULL,
    NULL, '', '', 'tiavesk', CONVERT(char(10), DATEADD(day, -110, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202609002', '202602003', '普通客户', '', NULL,
    NULL, '', '', 'admin', CONVERT(char(10), DATEADD(day, -100, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202609003', '202608001', '暂选客户', '', 25000,
    REPLACE(CONVERT(char(7), DATEADD(day, 90, GETDATE()), 120), '-', '.'), '', '销售R5', 'liuyang', CONVERT(char(10), DATEADD(day, -95, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202609004', '202606001', '暂选客户', '13-小单', 20000,
    REPLACE(CONVERT(char(7), DATEADD(day, 60, GETDATE()), 120), '-', '.'), '', '销售R5', 'admin', CONVERT(char(10), DATEADD(day, -80, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202610005', '202512002', '暂选客户', '01-未跟进', 30000,
    REPLACE(CONVERT(char(7), DATEADD(day, 90, GETDATE()), 120), '-', '.'), '', '销售R5', 'tiavesk', CONVERT(char(10), DATEADD(day, -70, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202610006', '202609003', '普通客户', '01-未跟进', NULL,
    NULL, '', '', 'admin', CONVERT(char(10), DATEADD(day, -70, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202610007', '202602002', '成交客户', '17-已回款', 150000,
    REPLACE(CONVERT(char(7), DATEADD(day, -60, GETDATE()), 120), '-', '.'), '生产管理系统，款已结清。', '销售Q7', 'liuyang', CONVERT(char(10), DATEADD(day, -65, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202610008', '202601001', '目标客户', '02-跟进中', 120000,
    REPLACE(CONVERT(char(7), DATEADD(day, 90, GETDATE()), 120), '-', '.'), '项目部协同办公。', '实施', 'liuyang', CONVERT(char(10), DATEADD(day, -60, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202610009', '202607001', '暂停客户', '', 35000,
    REPLACE(CONVERT(char(7), DATEADD(day, 150, GETDATE()), 120), '-', '.'), '负责人变动，暂停跟进。', '服务', 'liuyang', CONVERT(char(10), DATEADD(day, -55, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202610010', '202511003', '目标客户', '02-跟进中', 50000,
    REPLACE(CONVERT(char(7), DATEADD(day, 60, GETDATE()), 120), '-', '.'), '门店收银与库存管理。', '销售R5', 'liuyang', CONVERT(char(10), DATEADD(day, -50, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202611011', '202603001', '暂停客户', '', 80000,
    REPLACE(CONVERT(char(7), DATEADD(day, 120, GETDATE()), 120), '-', '.'), '对方预算冻结，明年再议。', '服务', 'liuyang', CONVERT(char(10), DATEADD(day, -40, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202611012', '202511002', '成交客户', '16-已签', 260000,
    REPLACE(CONVERT(char(7), DATEADD(day, -30, GETDATE()), 120), '-', '.'), '运输管理系统一期已签约。', '销售Q7', 'tiavesk', CONVERT(char(10), DATEADD(day, -35, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202611013', '202604002', '目标客户', '11-重要', 140000,
    REPLACE(CONVERT(char(7), DATEADD(day, 60, GETDATE()), 120), '-', '.'), '经销商管理平台。', '销售Q7', 'admin', CONVERT(char(10), DATEADD(day, -30, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202611014', '202602001', '尾款客户', '16-已签', 95000,
    REPLACE(CONVERT(char(7), GETDATE(), 120), '-', '.'), '系统已上线，尾款两万未付。', '销售Q7', 'tiavesk', CONVERT(char(10), DATEADD(day, -25, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202611015', '202607002', '目标客户', '12-容易', 45000,
    REPLACE(CONVERT(char(7), DATEADD(day, 30, GETDATE()), 120), '-', '.'), '冷链温控监测。', '实施', 'tiavesk', CONVERT(char(10), DATEADD(day, -22, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202611016', '202510001', '商机客户', '11-重要', 180000,
    REPLACE(CONVERT(char(7), DATEADD(day, 30, GETDATE()), 120), '-', '.'), 'ERP 升级项目，已提交方案。', '实施', 'liuyang', CONVERT(char(10), DATEADD(day, -20, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202611017', '202605002', '尾款客户', '17-已回款', 88000,
    REPLACE(CONVERT(char(7), DATEADD(day, -30, GETDATE()), 120), '-', '.'), '尾款已部分到账，剩余一万。', '服务', 'liuyang', CONVERT(char(10), DATEADD(day, -18, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202611018', '202512001', '商机客户', '11-重要', 320000,
    REPLACE(CONVERT(char(7), DATEADD(day, 60, GETDATE()), 120), '-', '.'), '风控报表定制开发。', '开发', 'admin', CONVERT(char(10), DATEADD(day, -15, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202612019', '202607003', '成交客户', '16-已签', 99000,
    REPLACE(CONVERT(char(7), GETDATE(), 120), '-', '.'), '售后服务系统。', '销售R5', 'admin', CONVERT(char(10), DATEADD(day, -12, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202612020', '202606003', '商机客户', '11-重要', 450000,
    REPLACE(CONVERT(char(7), DATEADD(day, 90, GETDATE()), 120), '-', '.'), '设备远程运维平台，需现场演示。', '开发', 'tiavesk', CONVERT(char(10), DATEADD(day, -10, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202612021', '202601001', '商机客户', '12-容易', 60000,
    REPLACE(CONVERT(char(7), DATEADD(day, 30, GETDATE()), 120), '-', '.'), '二期：移动审批。', '开发', 'liuyang', CONVERT(char(10), DATEADD(day, -8, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202612022', '202609001', '商机客户', '12-容易', 130000,
    REPLACE(CONVERT(char(7), DATEADD(day, 60, GETDATE()), 120), '-', '.'), '服务网点工单系统。', '实施', 'tiavesk', CONVERT(char(10), DATEADD(day, -6, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202612023', '202604001', '商机客户', '02-跟进中', 210000,
    REPLACE(CONVERT(char(7), DATEADD(day, 30, GETDATE()), 120), '-', '.'), '质量追溯系统，竞争对手两家。', '开发', 'liuyang', CONVERT(char(10), DATEADD(day, -5, GETDATE()), 120))
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType, mForcastMoney,
    cForcastMonth, cBusOppMemo, cForcastTypeName, cCreatePsnCode, dEditDate)
VALUES ('202612024', '202610002', '目标客户', '02-跟进中', 40000,
    REPLACE(CONVERT(char(7), DATEADD(day, 30, GETDATE()), 120), '-', '.'), '线上商城对接。', '开发', 'liuyang', CONVERT(char(10), DATEADD(day, -3, GETDATE()), 120))
GO

-- Plans, past and future, in the order they were written; the memos that report the ones carried
-- out refer to them by AutoId, which counts from 1 in a new database.
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, dCreateDate)
VALUES ('202611030001', '202603001', CONVERT(char(10), DATEADD(day, 40, GETDATE()), 120), '回访预算解冻情况。', '回访预算解冻情况。', 'liuyang', 0, DATEADD(day, -40, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, cFinishPsn, dFinishDate, cFinishMemo, dCreateDate)
VALUES ('202611130001', '202510001', CONVERT(char(10), DATEADD(day, -25, GETDATE()), 120), '电话确认技术交流会时间。', '电话确认技术交流会时间。', 'liuyang', 1, 'liuyang', DATEADD(day, -25, GETDATE()), '已确认，下周三上午。', DATEADD(day, -30, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, cFinishPsn, dFinishDate, cFinishMemo, dCreateDate)
VALUES ('202611230001', '202602001', CONVERT(char(10), DATEADD(day, -11, GETDATE()), 120), '催收尾款。', '催收尾款。', 'tiavesk', 1, 'tiavesk', DATEADD(day, -11, GETDATE()), '财务答复月底支付。', DATEADD(day, -20, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, dCreateDate)
VALUES ('202611250001', '202605002', CONVERT(char(10), DATEADD(day, 14, GETDATE()), 120), '催收剩余尾款一万元。', '催收剩余尾款一万元。', 'liuyang', 0, DATEADD(day, -18, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, cFinishPsn, dFinishDate, cFinishMemo, dCreateDate)
VALUES ('202611270001', '202604002', CONVERT(char(10), DATEADD(day, -13, GETDATE()), 120), '整理样板客户名单发给对方。', '整理样板客户名单发给对方。', 'tiavesk', 1, 'tiavesk', DATEADD(day, -13, GETDATE()), '已发送。', DATEADD(day, -16, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, cFinishPsn, dFinishDate, cFinishMemo, dCreateDate)
VALUES ('202611280001', '202511003', CONVERT(char(10), DATEADD(day, -9, GETDATE()), 120), '发送报价单。', '发送报价单。', 'liuyang', 1, 'liuyang', DATEADD(day, -9, GETDATE()), '报价单已邮件发送。', DATEADD(day, -15, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, dCreateDate)
VALUES ('202611300001', '202604002', CONVERT(char(10), DATEADD(day, 25, GETDATE()), 120), '方案第二轮交流。', '方案第二轮交流。', 'admin', 0, DATEADD(day, -13, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, cFinishPsn, dFinishDate, cFinishMemo, dCreateDate)
VALUES ('202612030001', '202607003', CONVERT(char(10), DATEADD(day, -4, GETDATE()), 120), '协调实施人员进场。', '协调实施人员进场。', 'admin', 1, 'liuyang', DATEADD(day, -4, GETDATE()), '两名实施顾问已进场。', DATEADD(day, -10, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, dCreateDate)
VALUES ('202612030002', '202606003', CONVERT(char(10), DATEADD(day, 1, GETDATE()), 120), '准备设备联网样机。', '准备设备联网样机。', 'tiavesk', 0, DATEADD(day, -10, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, dCreateDate)
VALUES ('202612030003', '202606003', CONVERT(char(10), DATEADD(day, 20, GETDATE()), 120), '现场演示远程运维平台。', '现场演示远程运维平台。', 'tiavesk', 0, DATEADD(day, -10, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, dCreateDate)
VALUES ('202612050001', '202601001', CONVERT(char(10), DATEADD(day, 5, GETDATE()), 120), '二期移动审批原型演示。', '二期移动审批原型演示。', 'liuyang', 0, DATEADD(day, -8, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, dCreateDate)
VALUES ('202612070001', '202607002', CONVERT(char(10), DATEADD(day, 3, GETDATE()), 120), '开通试用账号并培训。', '开通试用账号并培训。', 'tiavesk', 0, DATEADD(day, -6, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, dCreateDate)
VALUES ('202612070002', '202609001', CONVERT(char(10), DATEADD(day, 10, GETDATE()), 120), '实施启动会。', '实施启动会。', 'tiavesk', 0, DATEADD(day, -6, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, dCreateDate)
VALUES ('202612080001', '202604001', CONVERT(char(10), DATEADD(day, -2, GETDATE()), 120), '准备本地服务优势说明材料。', '准备本地服务优势说明材料。', 'liuyang', 0, DATEADD(day, -5, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, dCreateDate)
VALUES ('202612100001', '202512001', CONVERT(char(10), DATEADD(day, -1, GETDATE()), 120), '与开发部评估报表工作量。', '与开发部评估报表工作量。', 'admin', 0, DATEADD(day, -3, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, dCreateDate)
VALUES ('202612100002', '202610002', CONVERT(char(10), DATEADD(day, 7, GETDATE()), 120), '提交商城对接方案。', '提交商城对接方案。', 'liuyang', 0, DATEADD(day, -3, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, dCreateDate)
VALUES ('202612110001', '202510001', CONVERT(char(10), GETDATE(), 120), '跟进方案评审结果。', '跟进方案评审结果。', 'liuyang', 0, DATEADD(day, -2, GETDATE()))
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished, dCreateDate)
VALUES ('202612120001', '202511002', CONVERT(char(10), GETDATE(), 120), '整理调度模块反馈意见。', '整理调度模块反馈意见。', 'tiavesk', 0, DATEADD(day, -1, GETDATE()))
GO

-- Memos: each starts with its date, as the memo editor writes it; supplements follow two line
-- breaks with their own date. Some customers have several memos, a few have none.
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202510001', '初次拜访，了解到现有系统使用八年，准备升级。', CONVERT(char(10), DATEADD(day, -150, GETDATE()), 120) + ' ' + '初次拜访，了解到现有系统使用八年，准备升级。', 'liuyang', DATEADD(day, -150, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202511002', '电话沟通运输管理需求，约下周上门。', CONVERT(char(10), DATEADD(day, -120, GETDATE()), 120) + ' ' + '电话沟通运输管理需求，约下周上门。', 'tiavesk', DATEADD(day, -120, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202605001', '电话初访，对方暂无计划。', CONVERT(char(10), DATEADD(day, -110, GETDATE()), 120) + ' ' + '电话初访，对方暂无计划。', 'tiavesk', DATEADD(day, -110, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202602003', '老客户转介绍，暂未明确需求。', CONVERT(char(10), DATEADD(day, -100, GETDATE()), 120) + ' ' + '老客户转介绍，暂未明确需求。', 'admin', DATEADD(day, -100, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202608001', '出口业务管理需求调研。', CONVERT(char(10), DATEADD(day, -95, GETDATE()), 120) + ' ' + '出口业务管理需求调研。', 'liuyang', DATEADD(day, -95, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202602001', '门店管理系统签约。', CONVERT(char(10), DATEADD(day, -90, GETDATE()), 120) + ' ' + '门店管理系统签约。', 'tiavesk', DATEADD(day, -90, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202609002', '冷库管理小单，预算三万以内。', CONVERT(char(10), DATEADD(day, -85, GETDATE()), 120) + ' ' + '冷库管理小单，预算三万以内。', 'liuyang', DATEADD(day, -85, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202606001', '展会接触，需求较小。', CONVERT(char(10), DATEADD(day, -80, GETDATE()), 120) + ' ' + '展会接触，需求较小。', 'admin', DATEADD(day, -80, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202511001', '第三季度工作总结：完成季度目标的百分之九十二。', CONVERT(char(10), DATEADD(day, -75, GETDATE()), 120) + ' ' + '第三季度工作总结：完成季度目标的百分之九十二。', 'admin', DATEADD(day, -75, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202512002', '展会上认识，留了名片。', CONVERT(char(10), DATEADD(day, -70, GETDATE()), 120) + ' ' + '展会上认识，留了名片。', 'tiavesk', DATEADD(day, -70, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202602002', '款项全部到账，项目结案。', CONVERT(char(10), DATEADD(day, -65, GETDATE()), 120) + ' ' + '款项全部到账，项目结案。', 'liuyang', DATEADD(day, -65, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202601001', '协同办公需求调研，涉及十二个项目部。', CONVERT(char(10), DATEADD(day, -60, GETDATE()), 120) + ' ' + '协同办公需求调研，涉及十二个项目部。', 'liuyang', DATEADD(day, -60, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202610001', '电话联系，对方表示先了解一下。', CONVERT(char(10), DATEADD(day, -58, GETDATE()), 120) + ' ' + '电话联系，对方表示先了解一下。', 'tiavesk', DATEADD(day, -58, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202607001', '对方负责人调岗，项目暂停。', CONVERT(char(10), DATEADD(day, -55, GETDATE()), 120) + ' ' + '对方负责人调岗，项目暂停。', 'liuyang', DATEADD(day, -55, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202511003', '门店收银系统演示，老板比较满意。', CONVERT(char(10), DATEADD(day, -50, GETDATE()), 120) + ' ' + '门店收银系统演示，老板比较满意。', 'liuyang', DATEADD(day, -50, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202606003', '远程运维平台需求初步沟通。', CONVERT(char(10), DATEADD(day, -45, GETDATE()), 120) + ' ' + '远程运维平台需求初步沟通。', 'tiavesk', DATEADD(day, -45, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202511001', '十一月工作计划：重点推进前海金融、盛京重型两个大项目。', CONVERT(char(10), DATEADD(day, -43, GETDATE()), 120) + ' ' + '十一月工作计划：重点推进前海金融、盛京重型两个大项目。', 'admin', DATEADD(day, -43, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202510001', '技术交流会，对方信息部张经理参加，关注数据迁移。', CONVERT(char(10), DATEADD(day, -40, GETDATE()), 120) + ' ' + '技术交流会，对方信息部张经理参加，关注数据迁移。'
    + CHAR(13) + CHAR(10) + CHAR(13) + CHAR(10) + CONVERT(char(10), DATEADD(day, -38, GETDATE()), 120) + ' ' + '补充：对方要求提供同行业案例。', 'liuyang', DATEADD(day, -40, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202603001', '对方通知预算冻结，项目暂停。', CONVERT(char(10), DATEADD(day, -40, GETDATE()), 120) + ' ' + '对方通知预算冻结，项目暂停。', 'liuyang', DATEADD(day, -40, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202511002', '合同签订，一期金额二十六万。', CONVERT(char(10), DATEADD(day, -35, GETDATE()), 120) + ' ' + '合同签订，一期金额二十六万。', 'tiavesk', DATEADD(day, -35, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202604001', '质量追溯需求调研，外方总部需审批。', CONVERT(char(10), DATEADD(day, -30, GETDATE()), 120) + ' ' + '质量追溯需求调研，外方总部需审批。', 'liuyang', DATEADD(day, -30, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202604002', '经销商平台方案交流。', CONVERT(char(10), DATEADD(day, -30, GETDATE()), 120) + ' ' + '经销商平台方案交流。', 'admin', DATEADD(day, -30, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202611001', '光伏运维巡检需求初访。', CONVERT(char(10), DATEADD(day, -29, GETDATE()), 120) + ' ' + '光伏运维巡检需求初访。', 'tiavesk', DATEADD(day, -29, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202609001', '服务网点工单系统需求确认。', CONVERT(char(10), DATEADD(day, -28, GETDATE()), 120) + ' ' + '服务网点工单系统需求确认。', 'tiavesk', DATEADD(day, -28, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202602001', '系统全部门店上线，催收尾款。', CONVERT(char(10), DATEADD(day, -25, GETDATE()), 120) + ' ' + '系统全部门店上线，催收尾款。'
    + CHAR(13) + CHAR(10) + CHAR(13) + CHAR(10) + CONVERT(char(10), DATEADD(day, -11, GETDATE()), 120) + ' ' + '财务答复月底前支付尾款。', 'tiavesk', DATEADD(day, -25, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate, cPlanMemoAutoId)
VALUES ('202510001', '电话确认技术交流会时间，已定下周三上午。', CONVERT(char(10), DATEADD(day, -25, GETDATE()), 120) + ' ' + '电话确认技术交流会时间，已定下周三上午。', 'liuyang', DATEADD(day, -25, GETDATE()), '2')
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202607002', '冷链温控方案演示，反馈良好。', CONVERT(char(10), DATEADD(day, -22, GETDATE()), 120) + ' ' + '冷链温控方案演示，反馈良好。', 'tiavesk', DATEADD(day, -22, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202602002', '年度回访，询问服务续约。', CONVERT(char(10), DATEADD(day, -20, GETDATE()), 120) + ' ' + '年度回访，询问服务续约。', 'liuyang', DATEADD(day, -20, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202605002', '尾款到账八万八中的七万八，剩余一万。', CONVERT(char(10), DATEADD(day, -18, GETDATE()), 120) + ' ' + '尾款到账八万八中的七万八，剩余一万。', 'liuyang', DATEADD(day, -18, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202512001', '风控部提出报表定制需求，需评估工作量。', CONVERT(char(10), DATEADD(day, -15, GETDATE()), 120) + ' ' + '风控部提出报表定制需求，需评估工作量。', 'admin', DATEADD(day, -15, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202511001', '十一月工作总结：签约两单，回款二十四万。', CONVERT(char(10), DATEADD(day, -14, GETDATE()), 120) + ' ' + '十一月工作总结：签约两单，回款二十四万。', 'admin', DATEADD(day, -14, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202604002', '提供经销商样板客户名单。', CONVERT(char(10), DATEADD(day, -13, GETDATE()), 120) + ' ' + '提供经销商样板客户名单。', 'tiavesk', DATEADD(day, -13, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202511001', '十二月工作目标：新增商机五个，回款三十万。', CONVERT(char(10), DATEADD(day, -13, GETDATE()), 120) + ' ' + '十二月工作目标：新增商机五个，回款三十万。', 'admin', DATEADD(day, -13, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate, cPlanMemoAutoId)
VALUES ('202604002', '样板客户名单已发送给对方信息部。', CONVERT(char(10), DATEADD(day, -13, GETDATE()), 120) + ' ' + '样板客户名单已发送给对方信息部。', 'tiavesk', DATEADD(day, -13, GETDATE()), '5')
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202607003', '售后服务系统合同签订。', CONVERT(char(10), DATEADD(day, -12, GETDATE()), 120) + ' ' + '售后服务系统合同签订。', 'admin', DATEADD(day, -12, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate, cPlanMemoAutoId)
VALUES ('202602001', '电话催收尾款，财务答复月底前支付。', CONVERT(char(10), DATEADD(day, -11, GETDATE()), 120) + ' ' + '电话催收尾款，财务答复月底前支付。', 'tiavesk', DATEADD(day, -11, GETDATE()), '3')
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202606003', '预约下月现场演示，需准备设备联网样机。', CONVERT(char(10), DATEADD(day, -10, GETDATE()), 120) + ' ' + '预约下月现场演示，需准备设备联网样机。', 'tiavesk', DATEADD(day, -10, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202511003', '发送报价单，对方希望再优惠百分之五。', CONVERT(char(10), DATEADD(day, -9, GETDATE()), 120) + ' ' + '发送报价单，对方希望再优惠百分之五。', 'liuyang', DATEADD(day, -9, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate, cPlanMemoAutoId)
VALUES ('202511003', '报价单已邮件发送，等待回复。', CONVERT(char(10), DATEADD(day, -9, GETDATE()), 120) + ' ' + '报价单已邮件发送，等待回复。', 'liuyang', DATEADD(day, -9, GETDATE()), '6')
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202601001', '二期移动审批需求确认，对方领导支持。', CONVERT(char(10), DATEADD(day, -8, GETDATE()), 120) + ' ' + '二期移动审批需求确认，对方领导支持。', 'liuyang', DATEADD(day, -8, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202511001', '年度工作计划（草稿）：明年拓展西南区域。', CONVERT(char(10), DATEADD(day, -7, GETDATE()), 120) + ' ' + '年度工作计划（草稿）：明年拓展西南区域。', 'admin', DATEADD(day, -7, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202607002', '对方要求试用一个月。', CONVERT(char(10), DATEADD(day, -6, GETDATE()), 120) + ' ' + '对方要求试用一个月。', 'tiavesk', DATEADD(day, -6, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202609001', '提交实施计划。', CONVERT(char(10), DATEADD(day, -6, GETDATE()), 120) + ' ' + '提交实施计划。', 'tiavesk', DATEADD(day, -6, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202604001', '竞品报价已出，我方需突出本地服务优势。', CONVERT(char(10), DATEADD(day, -5, GETDATE()), 120) + ' ' + '竞品报价已出，我方需突出本地服务优势。', 'liuyang', DATEADD(day, -5, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202607003', '安排实施人员进场。', CONVERT(char(10), DATEADD(day, -4, GETDATE()), 120) + ' ' + '安排实施人员进场。', 'liuyang', DATEADD(day, -4, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate, cPlanMemoAutoId)
VALUES ('202607003', '两名实施顾问已进场，开始需求确认。', CONVERT(char(10), DATEADD(day, -4, GETDATE()), 120) + ' ' + '两名实施顾问已进场，开始需求确认。', 'liuyang', DATEADD(day, -4, GETDATE()), '8')
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202604001', '陪同拜访，对方采购总监参加。', CONVERT(char(10), DATEADD(day, -3, GETDATE()), 120) + ' ' + '陪同拜访，对方采购总监参加。', 'admin', DATEADD(day, -3, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202610002', '线上商城对接需求沟通。', CONVERT(char(10), DATEADD(day, -3, GETDATE()), 120) + ' ' + '线上商城对接需求沟通。', 'liuyang', DATEADD(day, -3, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202510001', '提交 ERP 升级方案及报价，等待内部评审。', CONVERT(char(10), DATEADD(day, -2, GETDATE()), 120) + ' ' + '提交 ERP 升级方案及报价，等待内部评审。', 'liuyang', DATEADD(day, -2, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202511002', '回访上线情况，调度模块反馈良好。', CONVERT(char(10), DATEADD(day, -1, GETDATE()), 120) + ' ' + '回访上线情况，调度模块反馈良好。', 'tiavesk', DATEADD(day, -1, GETDATE()))
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
VALUES ('202512001', '与开发部确认报表需求，预计工期六周。', CONVERT(char(10), GETDATE(), 120) + ' ' + '与开发部确认报表需求，预计工期六周。', 'tiavesk', GETDATE())
GO
