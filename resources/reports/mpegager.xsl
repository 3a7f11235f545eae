<?xml version="1.0" encoding="ISO-8859-1"?>
<!-- The MPEG analysis as one HTML page for the program's page view: no script,
     every section open. The play links use the form the view reads as a call of
     its host, with the file name already written as a literal. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="ISO-8859-1" indent="yes"/>
  <xsl:variable name="apos">'</xsl:variable>

  <xsl:template match="/Analysis">
    <xsl:variable name="s" select="Summary"/>
    <html>
      <head>
        <title>MPEG Analysis</title>
        <style type="text/css">
          body { font-family: sans-serif; font-size: 10pt; }
          h1 { font-size: 14pt; }
          h2 { font-size: 11pt; background-color: #dde4f0; }
          td.label { font-weight: bold; padding-right: 12px; }
          .error { color: #b00000; font-weight: bold; }
        </style>
      </head>
      <body>
        <h1>MPEG Analysis</h1>
        <xsl:choose>
          <xsl:when test="$s/NoAudio/@value = 1">
            <p class="error">No MPEG audio was found in this file</p>
          </xsl:when>
          <xsl:when test="$s/MPEGErrors/@value = 0 and $s/BadVBR/@value = 0 and $s/BadVBRHeader/@value = 0
                          and $s/LeadingBytes/@value = 0 and $s/BadAPIC/@value = 0">
            <p>No errors located</p>
          </xsl:when>
          <xsl:otherwise>
            <h2>Errors</h2>
            <table>
              <xsl:if test="$s/MPEGErrors/@value != 0">
                <tr><td class="label">Sync errors</td>
                    <td class="error"><a href="#syncerrors"><xsl:value-of select="$s/MPEGErrors/@value"/></a></td></tr>
              </xsl:if>
              <xsl:if test="$s/BadVBR/@value != 0">
                <tr><td class="label">Incomplete VBR header</td><td class="error">yes</td></tr>
              </xsl:if>
              <xsl:if test="$s/BadVBRHeader/@value != 0">
                <tr><td class="label">Incorrect VBR header</td><td class="error">yes</td></tr>
              </xsl:if>
              <xsl:if test="$s/LeadingBytes/@value != 0">
                <tr><td class="label">Bad leading bytes</td><td class="error"><xsl:value-of select="$s/LeadingBytes/@value"/></td></tr>
              </xsl:if>
              <xsl:if test="$s/BadAPIC/@value != 0">
                <tr><td class="label">Bad picture frames</td><td class="error"><xsl:value-of select="$s/BadAPIC/@value"/></td></tr>
              </xsl:if>
            </table>
          </xsl:otherwise>
        </xsl:choose>
        <xsl:apply-templates select="Overview"/>
        <xsl:apply-templates select="MPEGOverview"/>
        <xsl:apply-templates select="MPEGHeader"/>
        <xsl:apply-templates select="MPEGSyncErrors"/>
        <xsl:apply-templates select="BitrateDistribution"/>
      </body>
    </html>
  </xsl:template>

  <xsl:template name="row">
    <xsl:param name="label"/>
    <xsl:param name="value"/>
    <tr><td class="label"><xsl:value-of select="$label"/></td><td><xsl:value-of select="$value"/></td></tr>
  </xsl:template>

  <xsl:template name="tag">
    <xsl:param name="label"/>
    <xsl:param name="node"/>
    <tr><td class="label"><xsl:value-of select="$label"/></td>
        <td><xsl:choose>
              <xsl:when test="$node/@value = 1">yes (<xsl:value-of select="$node/@size"/> bytes)</xsl:when>
              <xsl:otherwise>no</xsl:otherwise>
            </xsl:choose></td></tr>
  </xsl:template>

  <xsl:template match="Overview">
    <h2>Overview</h2>
    <table>
      <xsl:call-template name="row"><xsl:with-param name="label">Path</xsl:with-param><xsl:with-param name="value" select="Path/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">File name</xsl:with-param><xsl:with-param name="value" select="Filename/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">File size</xsl:with-param><xsl:with-param name="value" select="concat(Filesize/@value, ' bytes')"/></xsl:call-template>
      <xsl:call-template name="tag"><xsl:with-param name="label">ID3v1 tag</xsl:with-param><xsl:with-param name="node" select="ID3v1"/></xsl:call-template>
      <xsl:call-template name="tag"><xsl:with-param name="label">ID3v2 tag</xsl:with-param><xsl:with-param name="node" select="ID3v2"/></xsl:call-template>
      <xsl:call-template name="tag"><xsl:with-param name="label">Lyrics3 v2 tag</xsl:with-param><xsl:with-param name="node" select="L3v2"/></xsl:call-template>
    </table>
  </xsl:template>

  <xsl:template match="MPEGOverview">
    <h2>MPEG Overview</h2>
    <table>
      <xsl:call-template name="row"><xsl:with-param name="label">Start</xsl:with-param><xsl:with-param name="value" select="Start/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">End</xsl:with-param><xsl:with-param name="value" select="End/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">Size</xsl:with-param><xsl:with-param name="value" select="concat(Size/@value, ' bytes')"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">Length</xsl:with-param><xsl:with-param name="value" select="Length/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">Bit rate</xsl:with-param><xsl:with-param name="value" select="concat(Bitrate/@value, ' kBps')"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">Encoding type</xsl:with-param>
        <xsl:with-param name="value"><xsl:choose><xsl:when test="VBR/@value = 1">VBR</xsl:when><xsl:otherwise>CBR</xsl:otherwise></xsl:choose></xsl:with-param></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">Encoder (guessed)</xsl:with-param><xsl:with-param name="value" select="Encoder/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">Channels</xsl:with-param><xsl:with-param name="value" select="Channels/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">Emphasis</xsl:with-param><xsl:with-param name="value" select="Emphasis/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">Total frames</xsl:with-param><xsl:with-param name="value" select="TotalFrames/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">Version</xsl:with-param><xsl:with-param name="value" select="Version/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">Layer</xsl:with-param><xsl:with-param name="value" select="Layer/@value"/></xsl:call-template>
    </table>
  </xsl:template>

  <xsl:template match="MPEGHeader">
    <h2>MPEG Header</h2>
    <table>
      <xsl:call-template name="row"><xsl:with-param name="label">First sync at</xsl:with-param><xsl:with-param name="value" select="FirstSync/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">Syncs read</xsl:with-param><xsl:with-param name="value" select="NumberOfSyncs/@value"/></xsl:call-template>
      <xsl:call-template name="row"><xsl:with-param name="label">Possibly incomplete file</xsl:with-param>
        <xsl:with-param name="value"><xsl:choose><xsl:when test="CompleteFile/@value = 0">yes</xsl:when><xsl:otherwise>no</xsl:otherwise></xsl:choose></xsl:with-param></xsl:call-template>
      <xsl:if test="BadLeadingData/@value != 0">
        <xsl:call-template name="row"><xsl:with-param name="label">Bad leading bytes</xsl:with-param><xsl:with-param name="value" select="BadLeadingData/@value"/></xsl:call-template>
      </xsl:if>
    </table>
  </xsl:template>

  <xsl:template match="MPEGSyncErrors">
    <h2><a name="syncerrors"></a>Sync Errors</h2>
    <xsl:choose>
      <xsl:when test="MPEGSyncError">
        <table>
          <tr><td class="label">Score</td><td class="label">Position</td><td class="label">Sync no.</td>
              <td class="label">Time (MM:SS)</td><td></td></tr>
          <xsl:for-each select="MPEGSyncError">
            <tr>
              <td><xsl:value-of select="@score"/></td>
              <td><xsl:value-of select="Position"/></td>
              <td><xsl:value-of select="SyncNo"/></td>
              <td><xsl:value-of select="Time"/></td>
              <td><a href="{concat('JavaScript: window.external.PlayFileFromOffset(', $apos,
                                   /Analysis/Overview/FullFilename/@value, $apos, ', ',
                                   TimeInSeconds, ');')}">Play from this position</a></td>
            </tr>
          </xsl:for-each>
        </table>
      </xsl:when>
      <xsl:otherwise><p>None</p></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="BitrateDistribution">
    <h2>Bit Rate Distribution</h2>
    <p>Calculated bit rate: <xsl:value-of select="@CalculatedBitrate"/> kBps</p>
    <table>
      <tr><td class="label">Bit rate</td><td class="label">Count</td><td class="label">Percent</td></tr>
      <xsl:for-each select="Items/Item">
        <tr>
          <td><xsl:value-of select="Bitrate/@value"/></td>
          <td><xsl:value-of select="Count/@value"/></td>
          <td><xsl:value-of select="Percent/@value"/> %</td>
        </tr>
      </xsl:for-each>
    </table>
  </xsl:template>
</xsl:stylesheet>
