-- Kelvo customer management: the database schema.
--
-- Run once, against an empty database, with the bundled client:
--   kelvosql -S <server> -U <login> -P <password> -d kelvocrm -b -i data/kelvocrm.sql
-- or on Microsoft SQL Server 2000 or later (the file is UTF-8):
--   sqlcmd -S <server> -U <login> -d kelvocrm -b -f 65001 -i kelvocrm.sql
-- On SQL Server, create the database with a case-insensitive Chinese collation, so that names are
-- compared without regard to case and the character columns hold Chinese text:
--   CREATE DATABASE kelvocrm COLLATE Chinese_PRC_CI_AS
--
-- Sizes keep every row within SQL Server 2000's 8060 bytes, so no insert or update can fail on
-- the row length; the memo texts are ordinary character columns because the program concatenates
-- them on the server.

-- Customers. The columns after cCusGrade are carried for the customer list and never written by
-- the program.
CREATE TABLE Bs_Customer (
    AutoId int IDENTITY(1,1) NOT NULL,
    cCusCode varchar(20) NOT NULL,
    cCusFullName varchar(200) NULL,
    cCusName varchar(100) NULL,
    cCusMemo varchar(4000) NULL,
    cCreatePsn varchar(50) NULL,
    dCreateDate datetime NOT NULL DEFAULT (getdate()),
    mForcastMoney money NULL,
    cForcastMonth varchar(10) NULL,
    cCusState varchar(20) NULL,
    cCusGrade varchar(20) NULL,
    cCusAddRessMx varchar(200) NULL,
    cCusMainPerson varchar(50) NULL,
    cMainPersonZw varchar(50) NULL,
    cCusPhone varchar(50) NULL,
    cCusMobile varchar(50) NULL,
    cCusFax varchar(50) NULL,
    cCusEmail varchar(100) NULL,
    cEntType varchar(50) NULL,
    cCreaName varchar(50) NULL,
    cLastName varchar(50) NULL,
    cXsCusStatus varchar(50) NULL,
    cSourcePerson varchar(50) NULL,
    cUserStatus varchar(50) NULL,
    iFzSalerId int NULL,
    cFzSalerName varchar(50) NULL,
    iTelStaffId int NULL,
    cTelStaffName varchar(50) NULL,
    iFwZrId int NULL,
    cFwZrName varchar(50) NULL,
    iFwJyId int NULL,
    cFwJyName varchar(50) NULL,
    cGradeName varchar(50) NULL,
    cTelGrade varchar(50) NULL,
    cFwGradeName varchar(50) NULL,
    cIndustryCode varchar(20) NULL,
    cIndustryName varchar(100) NULL,
    CONSTRAINT PK_Bs_Customer PRIMARY KEY (AutoId),
    CONSTRAINT UQ_Bs_Customer_cCusCode UNIQUE (cCusCode)
)
GO

-- Business opportunities; a customer may have several.
CREATE TABLE CRM_BusinessOpportunity (
    AutoId int IDENTITY(1,1) NOT NULL,
    cBusOppCode varchar(20) NOT NULL,
    cCusCode varchar(20) NOT NULL,
    cBusOppState varchar(20) NULL,
    cBusOppType varchar(20) NULL,
    mForcastMoney money NULL,
    cForcastMonth varchar(10) NULL,
    cBusOppMemo varchar(4000) NULL,
    cForcastTypeName varchar(20) NULL,
    cCreatePsnCode varchar(50) NULL,
    dEditDate datetime NULL,
    CONSTRAINT PK_CRM_BusinessOpportunity PRIMARY KEY (AutoId),
    CONSTRAINT UQ_CRM_BusinessOpportunity_cBusOppCode UNIQUE (cBusOppCode)
)
GO

CREATE INDEX IX_CRM_BusinessOpportunity_cCusCode ON CRM_BusinessOpportunity (cCusCode)
GO

-- Users. cPwd holds an Argon2id hash string (at most 127 characters).
CREATE TABLE Bs_User (
    cUserCode varchar(50) NOT NULL,
    cUserName varchar(50) NULL,
    cPwd varchar(128) NULL,
    cRoleName varchar(20) NULL,
    CONSTRAINT UQ_Bs_User_cUserCode UNIQUE (cUserCode)
)
GO

-- The customers each user may see.
CREATE TABLE Bs_UserCustomer (
    cUserCode varchar(50) NOT NULL,
    cCusCode varchar(20) NOT NULL,
    CONSTRAINT UQ_Bs_UserCustomer UNIQUE (cUserCode, cCusCode)
)
GO

-- The top menus each ordinary user may see; maintained outside the program.
CREATE TABLE BS_UserPower (
    cUserCode varchar(50) NOT NULL,
    cPowerCode varchar(20) NOT NULL,
    CONSTRAINT UQ_BS_UserPower UNIQUE (cUserCode, cPowerCode)
)
GO

-- Dated memos: the work log.
CREATE TABLE CRM_CustomerMemo (
    AutoId int IDENTITY(1,1) NOT NULL,
    cCusCode varchar(20) NOT NULL,
    cCusMemoTitle varchar(100) NULL,
    cCusMemo varchar(7000) NULL,
    cCreatePsn varchar(50) NULL,
    dCreateDate datetime NOT NULL DEFAULT (getdate()),
    cPlanMemoAutoId varchar(20) NULL,
    CONSTRAINT PK_CRM_CustomerMemo PRIMARY KEY (AutoId)
)
GO

-- The memo list of one customer and the last contact date of every customer.
CREATE INDEX IX_CRM_CustomerMemo_cCusCode ON CRM_CustomerMemo (cCusCode, dCreateDate)
GO

-- The memos of a period.
CREATE INDEX IX_CRM_CustomerMemo_dCreateDate ON CRM_CustomerMemo (dCreateDate)
GO

-- Work plans.
CREATE TABLE CRM_PlanMemo (
    AutoId int IDENTITY(1,1) NOT NULL,
    cPlanCode varchar(20) NOT NULL,
    cCusCode varchar(20) NOT NULL,
    dPlanDate datetime NULL,
    cPlanTitle varchar(100) NULL,
    cPlanMemo varchar(4000) NULL,
    cCreatePsn varchar(50) NULL,
    bFinished int NOT NULL DEFAULT (0),
    cFinishPsn varchar(50) NULL,
    dFinishDate datetime NULL,
    cFinishMemo varchar(2000) NULL,
    dCreateDate datetime NOT NULL DEFAULT (getdate()),
    CONSTRAINT PK_CRM_PlanMemo PRIMARY KEY (AutoId),
    CONSTRAINT UQ_CRM_PlanMemo_cPlanCode UNIQUE (cPlanCode)
)
GO

-- The plans of one planner, by date.
CREATE INDEX IX_CRM_PlanMemo_cCreatePsn ON CRM_PlanMemo (cCreatePsn, dPlanDate)
GO

-- The plans of a period.
CREATE INDEX IX_CRM_PlanMemo_dPlanDate ON CRM_PlanMemo (dPlanDate)
GO

-- Pinyin initials for name searches: every hanzi becomes the upper-case first letter of its
-- reading, every other character stays. The letter of a hanzi is found by where it sorts, under
-- the pinyin order of the Chinese_PRC collation, among the first hanzi of each letter.
CREATE FUNCTION dbo.KELVO_Fn_GetPy(@str varchar(8000))
RETURNS varchar(8000)
AS
BEGIN
    DECLARE @result varchar(8000)
    DECLARE @piece varchar(2)
    DECLARE @ch nvarchar(1)
    DECLARE @pos int

    IF @str IS NULL
        RETURN NULL

    SET @result = ''
    SET @pos = 1
    -- DATALENGTH counts bytes, at least one per character; SUBSTRING gives '' past the end.
    WHILE @pos <= DATALENGTH(@str)
    BEGIN
        SET @piece = SUBSTRING(@str, @pos, 1)
        IF DATALENGTH(@piece) = 0
            BREAK
        SET @ch = @piece
        IF UNICODE(@ch) BETWEEN 19968 AND 40869
            SET @piece = CASE
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'吖' THEN @piece
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'八' THEN 'A'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'嚓' THEN 'B'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'咑' THEN 'C'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'妸' THEN 'D'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'发' THEN 'E'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'旮' THEN 'F'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'铪' THEN 'G'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'丌' THEN 'H'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'咔' THEN 'J'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'垃' THEN 'K'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'嘸' THEN 'L'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'拏' THEN 'M'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'噢' THEN 'N'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'妑' THEN 'O'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'七' THEN 'P'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'呥' THEN 'Q'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'仨' THEN 'R'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'他' THEN 'S'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'屲' THEN 'T'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'夕' THEN 'W'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'丫' THEN 'X'
                WHEN @ch COLLATE Chinese_PRC_CI_AS < N'帀' THEN 'Y'
                ELSE 'Z'
            END
        SET @result = @result + @piece
        SET @pos = @pos + 1
    END
    RETURN @result
END
GO
